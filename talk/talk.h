#pragma once
// talk/: the talk as the show plays it: its record (here), its file read,
// edited and printed (talk_file, talk_edit, talk_print), its clock and its chooser.
#include <cstdint>
#include <string>
#include <vector>

#include "talk/talk_files.h"

// The talk the show plays: its media, its hold points and music cues, where
// it ends. One plain record, written once by the program front before the
// show starts (the built-in talk, or the talk folder's talk.toml) and read by
// the show. File names are relative to the talk folder ("\" or "/").

struct TalkHold {
    int32_t frame = 0;   // main-movie frame, counted from 0
    std::string label;   // the hold's name
    int line = 0;        // the line of its frame in talk.toml; 0 for the built-in talk
    std::string notes;   // the speaker's notes, UTF-8, lines split by '\n'; "": none
    double minutes = -1; // the plan's minutes for this hold; < 0: not given
    // At the hold, frames loopFrom to frame play over and over until the show
    // moves on; < 0: the hold stands still. Above the hold before, below frame.
    int32_t loopFrom = -1;
    double advanceAfter = 0; // seconds after arrival the show moves on by itself; 0: not given
};

struct TalkCue {
    int32_t frame = 0;  // main-movie frame at which the track starts
    std::string file;   // the looped track, WAV or Ogg Vorbis
    int32_t volume = 0; // 0-100, before musicLevelFactor
    int line = 0;       // the line of its frame in talk.toml; 0 for the built-in talk
    int fileLine = 0;   // the line of its file in talk.toml; 0 for the built-in talk
};

// What the launcher and the feedback window say. The built-in talk says what
// it always said; a talk file's talk says its own or our neutral texts.
struct TalkTexts {
    std::string launcherTitle; // the launcher window's title
    std::string launcherText;  // the instructions above the start button
    std::string startButton;   // the start button's caption
    std::string feedbackTitle; // the feedback window's title
    std::string feedbackText;  // the request above the editor
};

// The effect sounds, as paths like the media ("" for silence). An entry that
// is the default and missing from the talk folder is replaced by the
// program's own sound before the show starts (resolveEffects).
struct TalkEffects {
    std::string closing = closingSoundFile;     // the finale's closing music
    std::string explosion = explosionSoundFile; // the finale's explosion
    std::string start = startSoundFile;         // the launcher's start sound (WAV)
};

struct Talk {
    std::string title;           // the display window's title
    std::string intro;           // "": no intro, the main movie starts after the gap
    std::string movie;           // the main movie
    std::string movieLow;        // low-quality main movie; "": the launcher's box does nothing
    int32_t endFrame = 0;        // the end check fires when currentFrame > endFrame
    int32_t finaleFromFrame = 0; // Escape from this frame on plays the finale first
    int32_t zeroKeyHold = -1;    // hold index the 0 key jumps to; -1: the key does nothing
    std::vector<TalkHold> holds; // frames strictly rising, more than 3 frames apart
    std::vector<TalkCue> music;  // frames strictly rising
    std::string source;          // the talk file as named to the user; "" built-in
    TalkTexts texts;
    TalkEffects effects;
    int32_t durationSeconds = 0; // the talk's slot; 0: none given
    int32_t endsAtSeconds = -1;  // the time of day the slot ends, seconds since midnight; -1: none
    float crossfadeSeconds = 2;  // a music fade's length when the loop is paced
    // Lines in talk.toml of the media entries and end_frame, for faults found after reading
    // (0 for the built-in talk or a key not given).
    int movieLine = 0, movieLowLine = 0, introLine = 0, endFrameLine = 0;
};

extern Talk talk; // the built-in talk until the program front reads a talk file

// A hold of that frame and label, the rest of it not given (line 0: built in).
TalkHold talkHold(int32_t frame, const std::string& label, int line = 0);
// The holds' plan minutes by index (< 0: not given), for talkPlanBehindMs.
std::vector<double> talkPlanMinutes();
// Hold index's notes; "" for a hold without notes or an index the talk has not.
const std::string& talkHoldNotes(int index);

Talk builtInTalk();                               // the talk compiled in: 26 holds, four music cues
TalkTexts ownTalkTexts(const std::string& title); // a talk file's texts when it names none
// A text of the launcher or the feedback window: the built-in talk's own words in every
// locale, a talk file's talk's in the user's language (english through i18nText).
const char* talkWindowText(const char* builtIn, const char* english);
TalkEffects defaultEffects(); // the effect files of the talk folder, as the built-in talk has them
