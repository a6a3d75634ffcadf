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

// The frame the show takes from the player's report while heading for hold.
// After a move on from a loop the pass under way plays out below the loop's
// hold: the show stays on that hold's frame until the player passes it, so no
// cue in the loop starts again. Any move of the movie (Back, a jump) set
// currentFrame elsewhere and ends that. A report below the last one while in
// the stretch of the hold's own loop is the player's wrap: the show arrived.
int32_t takenFrame(int32_t frame, const HoldPoint& hold) {
    if (show.loopExitFrame >= 0 && show.currentFrame != show.loopExitFrame) show.loopExitFrame = -1;
    if (show.loopExitFrame >= 0) {
        if (frame < show.loopExitFrame) return show.currentFrame;
        show.loopExitFrame = -1;
        return frame;
    }
    bool wrapped =
        hold.loopFrom >= 0 && frame < show.currentFrame && show.currentFrame >= hold.loopFrom;
    return wrapped ? hold.frame : frame;
}

// The status text is short enough for the string's own buffer: no allocation.
void approachHold(const HoldPoint& hold) {
    int status = movieQuery(mainMovie);
    show.movieStatusText = "Status: ";
    show.movieStatusText += std::to_string(status);
    if (status == playerPaused || status == playerHalted)
        movieResume(mainMovie);
    else
        show.currentFrame = takenFrame(movieQuery(mainMovie), hold);
}

// The wait after a hold, started at the first arrival; a hold reached while an
// earlier wait is still running starts none (kiosk). The kiosk waits at every
// hold, the presenter only at a hold with a wait of its own.
void startAdvanceWait(const HoldPoint& hold) {
    if (show.holdReached != 0) return;
    if (kBuild != Build::kiosk && hold.advanceAfterMs <= 0) return;
    show.holdReached = 1;
    show.advanceStage = AdvanceStage::waiting;
    show.advanceHold = show.activeHold;
    show.advanceDeadline =
        clockDeadline(hold.advanceAfterMs > 0 ? hold.advanceAfterMs : advanceWaitMs);
}

// A loop hold is not paused: the player repeats its stretch by itself.
void holdAt(const HoldPoint& hold) {
    show.currentFrame = hold.frame;
    startAdvanceWait(hold);
    if (hold.loopFrom < 0) moviePause(mainMovie);
}

// The player is given a loop hold's stretch as soon as the show heads for the
// hold, so that it wraps by itself on the hold's frame: no later frame shows
// and no tick's delay comes between. Another hold ends it; onward from a hold
// the show stood on, the pass under way plays out (takenFrame).
void followLoop(const HoldPoint& hold) {
    if (show.loopingHold >= 0 && show.loopingHold != show.activeHold) {
        const HoldPoint& left = holdSlot(show.loopingHold);
        if (show.activeHold > show.loopingHold && show.currentFrame == left.frame)
            show.loopExitFrame = left.frame;
        show.loopingHold = -1;
        movieLoop(mainMovie, -1, -1);
    }
    if (hold.active != 1 || hold.loopFrom < 0) return;
    movieLoop(mainMovie, hold.loopFrom, hold.frame);
    show.loopingHold = show.activeHold;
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
    followLoop(hold);
    if (hold.active != 1) return; // Idle: the movie is left alone
    if (show.currentFrame < hold.frame)
        approachHold(hold);
    else
        holdAt(hold);
    guardHoldBelow();
}

int holdStepDueIn() {
    if (show.mainStarted == 0) return 0;
    const HoldPoint& hold = holdSlot(show.activeHold);
    if (hold.active != 1) return -1;
    if (show.currentFrame < hold.frame) return 0;
    return hold.loopFrom >= 0 ? movieLoopDueIn(mainMovie) : -1;
}
