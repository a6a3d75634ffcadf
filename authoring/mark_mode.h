#pragma once
// authoring/: the modes that prepare a talk instead of playing it: --mark
// (here and mark_strip), --suggest-holds (suggest_holds, still_rule), --check (preflight).
#include <string>
#include <vector>

#include "talk/talk.h"
#include "talk/talk_edit.h"

// --mark: the talk's main movie on the display, paused on frame 0, above a
// strip with the frame, its time and a timeline of the holds and cues. Keys
// step through the movie and mark holds, cues and the end; S writes talk.toml.

// The strip below the movie; the movie keeps its aspect in the area above it.
constexpr int markStripHeight = 56; // display pixels
constexpr int markTickMicroseconds = 10000;

// The one record of a mark run: set up by runMarkMode, then written by its
// steps alone. Frames are the movie player's, from 0.
struct MarkState {
    std::string movie;     // the movie as loaded, from the working directory (the talk folder)
    std::string talkShown; // talk.toml as the user names it, in messages
    std::string oldText;   // talk.toml's text as last read or written; "": there is none
    Talk talk;             // the talk read, or a new one of the movie
    int lastFrame = 0;     // the movie's last frame
    double framesPerSecond = 25;
    std::vector<int> stills; // suggested stills, rising
    TalkMarks marks;         // what is marked now
    TalkMarks savedMarks;    // what talk.toml holds (or would hold, new)
    bool finaleSet = false;  // F given, or the talk file names it: it no longer follows E
    int frame = 0;           // the frame on screen
    bool playing = false;
    bool saved = false;  // written, and nothing changed since
    bool asking = false; // Escape with changes: S saves, Escape discards
    bool leaving = false;
    std::string note;       // a message in the strip until the next key
    std::string stripShown; // the strip as last drawn: only a change is drawn
};
extern MarkState mark;

// --mark: markMovie "" marks the talk folder's talk (entered already), else
// that movie, with talk.toml beside it. Ends the process with exit code 0
// once left. Returns, with a line on standard error, 2 for a bad talk file or
// none to mark, 1 for a movie, display or player that cannot be had.
int runMarkMode(const std::string& program, const std::string& markMovie);

// The steps of a tick, in order.
void markFollowStep(); // the frame of a playing movie, and its end
void markKeysStep();   // released keys
void markDrawStep();   // the strip, when it changed

bool markChanged();             // the marks differ from what talk.toml holds
int markHoldIndexAt(int frame); // the index of the hold on the frame, from 0; -1: none
bool markSave();                // S: talk.toml written (the old one kept as talk.toml.bak)
std::string markStatusLine();   // "Bild 1234  0:49.36  Halt 3  [gespeichert]"
