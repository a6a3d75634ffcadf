#include "playback/hold_controller.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/movie.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/show_state.h"

namespace {
constexpr int playerPaused = -1;
constexpr int playerHalted = 0; // stopped, never started, moved while paused, or at its end

void clampTargetHold() {
    if (show.targetHold < 0) show.targetHold = 0;
    if (show.targetHold > show.holdLimit) show.targetHold = show.holdLimit;
}

// The status text is short enough for the string's own buffer: no allocation.
void approachHold() {
    int status = movieQuery(mainMovie);
    show.movieStatusText = "Status: ";
    show.movieStatusText += std::to_string(status);
    if (status == playerPaused || status == playerHalted)
        movieResume(mainMovie);
    else
        show.currentFrame = movieQuery(mainMovie);
}

// Kiosk: the first reach of a hold starts the unattended wait; a hold reached
// while an earlier wait is still running starts none.
void startAdvanceWait() {
    if (show.holdReached != 0) return;
    show.holdReached = 1;
    show.advanceStage = AdvanceStage::waiting;
    show.advanceDeadline = clockDeadline(advanceWaitMs);
}

void holdAt(int frame) {
    show.currentFrame = frame;
    if (kBuild == Build::kiosk) startAdvanceWait();
    moviePause(mainMovie);
}

// A jump over several holds: play from the hold just below the target, never backward.
void guardHoldBelow() {
    if (show.activeHold <= 0) return;
    int below = holdSlot(show.activeHold - 1).frame;
    if (show.currentFrame >= below) return;
    show.currentFrame = below;
    movieMoveTo(mainMovie, below);
}

} // namespace

void holdStep() {
    show.movieStatusText.clear();
    clampTargetHold();
    show.activeHold = show.targetHold;
    const HoldPoint& hold = holdSlot(show.activeHold);
    if (hold.active != 1) return; // Idle: the movie is left alone
    if (show.currentFrame < hold.frame)
        approachHold();
    else
        holdAt(hold.frame);
    guardHoldBelow();
}

int holdStepDueIn() {
    if (show.mainStarted == 0) return 0;
    const HoldPoint& hold = holdSlot(show.activeHold);
    if (hold.active != 1) return -1;
    return show.currentFrame < hold.frame ? 0 : -1;
}
