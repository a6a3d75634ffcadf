#pragma once
#include <string>
#include <vector>

#include "authoring/still_rule.h"
#include "platform/movie_scan.h"
#include "talk/talk.h"

// Suggested holds: where a finished movie stands still, a speaker will want
// to hold and talk (the rule: still_rule.h).

// The stills of the movie at `path`, read through the movie scan, with its
// facts; a progress bar on standard error when it is a terminal and
// `drawProgress`. Empty with `fault` set when it cannot be read.
std::vector<SuggestedStill> suggestedStills(const std::string& path, MovieScanFacts& facts,
                                            std::string& fault, bool drawProgress);
std::vector<int> stillFrames(const std::vector<SuggestedStill>& stills); // rising

// The stills a talk can hold: the `limit` longest (the earlier of two as long),
// none within the Back key's lead of another, in the movie's order.
std::vector<SuggestedStill> keptStills(const std::vector<SuggestedStill>& stills, int limit);
// A talk holds at most maxHolds; the show adds one at the movie's end.
int suggestedHoldsMax();

// A movie's name without its folder and its ending: a talk's title.
std::string fileTitle(const std::string& path);
// A path's last part: the file's name in its own folder.
std::string fileName(const std::string& path);

// A talk of the movie as given, holding on every still, labelled "Halt N
// (m:ss)" with N the hold's index from 0 (as the keys and the console count
// holds) and its time into the movie; it ends at the last still. Without
// stills it ends at the movie's last frame.
Talk suggestedTalk(const std::string& moviePath, const std::vector<int>& stills,
                   const MovieScanFacts& facts);

// --suggest-holds: the suggested talk as talk.toml on standard output, its
// movie named from the movie's own folder, where the talk file belongs; exit
// code 0, or 1 with one line on standard error when the movie cannot be read.
int runSuggestHolds(const std::string& program, const std::string& moviePath);
