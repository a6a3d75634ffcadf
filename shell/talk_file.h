#pragma once
#include <string>

#include "show/talk.h"

// A talk folder's own talk: talk.toml beside the media. Faults are named as
// "FILE:LINE: what is wrong" (without LINE when the fault has no line).

constexpr const char* talkFileName = "talk.toml"; // in the talk folder (the working directory)

// Reads talk.toml from the working directory. True with `into` untouched when
// there is no such file; true with `into` filled from a good file, its source
// set to shownName; false with `fault` set for a bad one. No window, no device.
bool readTalkFile(const std::string& shownName, Talk& into, std::string& fault);

// The first hold or cue frame past the last frame of the movie at moviePath
// (probed, not loaded), as a fault; "" when all fit or the movie cannot be
// probed (its load then fails as for the built-in talk).
std::string talkMovieFault(const Talk& t, const std::string& moviePath);

// The talk as the text of a talk.toml that reads back to the same talk.
std::string talkToml(const Talk& t);
