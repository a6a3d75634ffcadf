#pragma once
#include <string>
#include <vector>

#include "platform/movie_scan.h"
#include "show/talk.h"

// Suggested holds: where a finished movie stands still, a speaker will want
// to hold and talk. A still stretch is a run of pictures that all look like
// its first one for at least stillMinSeconds; its first frame is the hold.

constexpr double stillMinSeconds = 1.0;

// One scan's search, fed picture by picture (pictures of movie_scan.h). A
// stretch is timed in seconds, not frames: in a movie of variable rate a
// picture may stand for many frames of the average rate.
struct StillSearch {
    double framesPerSecond = 25;
    std::vector<unsigned char> reference; // the first picture of the stretch under way
    int referenceFrame = -1;              // its frame; -1 before the first picture
    double referenceSeconds = 0;          // its time
    double lastSeconds = -1;              // the time of the latest picture; -1 before the first
    std::vector<int> stills;              // first frames of the still stretches so far, rising
};

// A scanned picture differs visibly from another: enough of its pixels moved
// far enough that a person sees a change, not the encoder's noise.
bool visibleChange(const unsigned char* gray, const unsigned char* other);
void stillSearchStart(StillSearch& s, double framesPerSecond);
void stillSearchTake(StillSearch& s, const MovieScanPicture& picture);
// The movie has ended at `seconds` (0: unknown, a frame after the latest
// picture): the stretch under way lasts to there.
void stillSearchEnd(StillSearch& s, double seconds);

// The first frames of the still stretches of the movie at `path`, read through
// the movie scan, with its facts; a progress bar on standard error when it is a
// terminal and `drawProgress`. Empty with `fault` set when it cannot be read.
std::vector<int> suggestedStills(const std::string& path, MovieScanFacts& facts, std::string& fault,
                                 bool drawProgress);

// A movie's name without its folder and its ending: a talk's title.
std::string fileTitle(const std::string& path);

// A talk of the movie as given, holding on every still, labelled "Halt N
// (m:ss)" with N the hold's index from 0 (as the keys and the console count
// holds) and its time into the movie; it ends at the last still. Without
// stills it ends at the movie's last frame.
Talk suggestedTalk(const std::string& moviePath, const std::vector<int>& stills,
                   const MovieScanFacts& facts);

// --suggest-holds: the suggested talk as talk.toml on standard output; exit
// code 0, or 1 with one line on standard error when the movie cannot be read.
int runSuggestHolds(const std::string& program, const std::string& moviePath);
