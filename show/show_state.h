#pragma once
#include <cstdint>
#include <string>

#include "platform/design_size.h"
#include "show/hold_table.h"

// The kiosk's unattended wait after a hold.
enum class AdvanceStage : int32_t {
    idle,    // no wait
    waiting, // waiting for advanceDeadline
    due,     // the wait ran out: the next tick moves targetHold on
};

// The one record of per-show state. Main thread only. Lives from start-up to
// exit; resetShowState (start-up step 2) gives every field its initial value,
// and the kiosk restart resets the fields it names.
struct ShowState {
    int32_t targetHold = 0;   // hold the show is heading for; keys, clamp, kiosk advance
    int32_t currentFrame = 0; // main-movie frame the controller takes as current
    int32_t activeHold = 0;   // targetHold after clamping, as used in the current tick
    // The wait after a hold: the kiosk build's at every hold, either build's at
    // a hold with a wait of its own (advance_after).
    int32_t holdReached = 0; // 1: at the active hold, wait started
    AdvanceStage advanceStage = AdvanceStage::idle;
    int32_t advanceDeadline = 0; // ShowClock ms after which the show moves on (exact)
    int32_t advanceHold = -1;    // the hold whose wait runs; presenter: a move elsewhere ends it
    // A loop at a hold: the hold whose stretch the player repeats (-1: none),
    // and after the show moved on from it, the hold's frame while the pass
    // under way plays out below it (-1: none): currentFrame stays there.
    int32_t loopingHold = -1;
    int32_t loopExitFrame = -1;
    float musicLevelFactor = 1;  // multiplier of the music cue volumes (0.1 quiet, 1.0 normal)
    int32_t overlayVisible = 0;  // diagnostics overlay drawn while exactly 1
    int32_t screenBlack = 0;     // 1: the display shows black over the show (keys B and '.')
    std::string movieStatusText; // "Status: <query>" while approaching a hold, else empty
    int32_t lowQuality = 0;      // chosen in the launcher: 800 x 600 and the smaller movie
    // The display's logical size: the launcher's choice, then the monitor's
    // shape around the movie's picture once the talk's movie has loaded.
    int32_t screenWidth = designWidth;   // pixels
    int32_t screenHeight = designHeight; // pixels
    // Where the main movie's picture lies on the display (show/picture_shape.h).
    int32_t pictureX = 0, pictureY = 0;                               // pixels
    int32_t pictureWidth = designWidth, pictureHeight = designHeight; // pixels
    int32_t mainStartAt = 0;            // ShowClock ms after which the main movie is started
    int32_t mainStarted = 0;            // 1 once the main movie has been started (never back to 0)
    int32_t holdLimit = holdIndexLimit; // highest usable hold index; registration bound
    int32_t holdEntry = -1;             // G typed: the hold number typed since; -1: no entry
    int32_t holdEntryDigits = 0;        // digits typed since G
};

extern ShowState show;

void resetShowState(); // every field to its initial value
