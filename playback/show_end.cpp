#include "playback/show_end.h"

#include "console/console.h"
#include "finale/finale.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/movie.h"
#include "platform/service.h"
#include "platform/sound.h"
#include "playback/shutdown.h"
#include "rehearsals/rehearsal.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "show/temp_copy.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"

namespace {
constexpr const char* finaleStatus = i18nMark("finale"); // the status, through i18nText

// The main movie is loaded from the working directory, never from the copy,
// so the copy can go while movie 0 is still loaded.
void deleteTempCopy() {
    fileDelete(tempMoviePath());
}

// The talk is over as the finale begins: its rehearsal is written then, the
// finale's seconds in no hold's time. The console goes first: the finale and
// the feedback window belong to the audience's monitor.
[[noreturn]] void finaleWithMovieReleased() {
    writeRehearsalRecord();
    serviceStatus(i18nText(finaleStatus));
    closeConsole();
    setUpTileExplosion();
    movieStop(mainMovie);
    movieRelease(mainMovie);
    deleteTempCopy();
    runExplosion(finaleDurationMs);
    endShow();
}

// Movie 0 stays loaded, and plays on if it was playing, until endShow frees it.
[[noreturn]] void finaleWithMovieKept() {
    writeRehearsalRecord();
    serviceStatus(i18nText(finaleStatus));
    closeConsole();
    setUpTileExplosion();
    deleteTempCopy();
    runExplosion(finaleDurationMs);
    endShow();
}

// Presenter: the speaker moved first (Next, Back, a jump): the hold's wait is over.
void endWaitLeftBehind() {
    if (kBuild == Build::kiosk || show.advanceStage == AdvanceStage::idle) return;
    if (show.targetHold == show.advanceHold) return;
    show.advanceStage = AdvanceStage::idle;
    show.holdReached = 0;
}
} // namespace

// Only strictly past the deadline counts, also across a wrap of the clock.
void advanceTick() {
    endWaitLeftBehind();
    if (show.advanceStage == AdvanceStage::waiting && clockPassed(show.advanceDeadline)) {
        show.advanceStage = AdvanceStage::due;
        return;
    }
    if (show.advanceStage != AdvanceStage::due) return;
    show.targetHold++;
    show.advanceStage = AdvanceStage::idle;
    show.holdReached = 0;
}

void endCheck() {
    if (show.currentFrame <= talk.endFrame) return;
    if (kBuild == Build::presenter) finaleWithMovieReleased();
    soundStop(everySound);
    restartShow();
}

namespace {
// A playing movie is moved to its first frame as it plays: its picture stays
// up, and the next cycle's first frame follows the last one's with nothing
// between (a stop would take the picture down and leave black for a while).
// A movie standing on a hold past the end starts again from the first frame.
void rewindMainMovie(bool standing) {
    if (!standing) {
        movieMoveTo(mainMovie, 0);
        return;
    }
    movieStop(mainMovie);
    moviePlay(mainMovie);
}
} // namespace

// advanceStage is cleared too, so that a wait still pending cannot raise
// targetHold right after the restart.
void restartShow() {
    bool standing = show.currentFrame == holdSlot(show.activeHold).frame;
    show.targetHold = 0;
    show.currentFrame = 0;
    show.musicLevelFactor = 1.0f;
    soundtrackRestart();
    show.advanceDeadline = 0;
    show.holdReached = 0;
    show.advanceStage = AdvanceStage::idle;
    show.advanceHold = -1;
    rewindMainMovie(standing);
}

void escapeWithFinale() {
    if (kBuild == Build::kiosk) finaleWithMovieReleased();
    finaleWithMovieKept();
}

int advanceDueIn() {
    if (show.advanceStage == AdvanceStage::due) return 0;
    if (show.advanceStage != AdvanceStage::waiting) return -1;
    int32_t left = clockSince(show.advanceDeadline, clockNow()) + 1; // strictly past it
    return left > 0 ? left : 0;
}
