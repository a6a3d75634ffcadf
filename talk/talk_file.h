#pragma once
#include <string>

#include "talk/talk.h"

// A talk folder's own talk: talk.toml beside the media. Faults are named as
// "FILE:LINE: what is wrong" (without LINE when the fault has no line).

constexpr const char* talkFileName = "talk.toml"; // in the talk folder (the working directory)

// Reads talk.toml from the working directory. True with `into` untouched when
// there is no such file; true with `into` filled from a good file, its source
// set to shownName; false with `fault` set for a bad one. No window, no device.
bool readTalkFile(const std::string& shownName, Talk& into, std::string& fault);

// Why a talk.toml of this text would be refused by readTalkFile; "" when it reads.
std::string talkTextFault(const std::string& shownName, const std::string& text);

// The first hold or cue frame past the last frame of the movie at moviePath
// (probed, not loaded), or an end_frame not before that last frame, as a
// fault; "" when all fit or the movie cannot be probed (its load then fails
// as for the built-in talk).
std::string talkMovieFault(const Talk& t, const std::string& moviePath);

// talkMovieFault for the main movie, probed once; with no fault, and no hold
// past end_frame in the talk, the end hold is added (talkAddEndHold). A talk
// file's main movie that is missing, unreadable or no movie is a fault too
// (the built-in talk's is left to the launcher and the load).
std::string talkFitToMovie(Talk& t, const std::string& moviePath);

// Next from the last hold plays to the end of the show as in the built-in
// talk: without a hold past end_frame the controller would stand at the last
// hold for ever. A talk without one gets a hold at the movie's last frame
// (-1: not known), at least one past end_frame; a talk with one keeps it.
constexpr const char* endHoldLabel = "Ende";
void talkAddEndHold(Talk& t, int lastFrame);

// The program's own effects, made by the build, in fileProgramDataDir(): an
// effect left at its default that the talk folder does not have is ours.
constexpr const char* ownClosingSound = "ende.wav";
constexpr const char* ownExplosionSound = "explode.wav";
constexpr const char* ownStartSound = "start.wav";
void talkUseOwnEffects(Talk& t);

// The talk as the text of a talk.toml that reads back to the same talk.
std::string talkToml(const Talk& t);
