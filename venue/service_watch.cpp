#include "venue/service_watch.h"

#include <cstdio>
#include <string>

#include "console/console_draw.h"
#include "platform/clock.h"
#include "platform/i18n.h"
#include "platform/movie.h"
#include "platform/service.h"
#include "playback/shutdown.h"
#include "shell/startup.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/picture_shape.h"
#include "show/show_state.h"
#include "talk/talk.h"

namespace {
// Shown through i18nText: the status is for the person who reads the service manager.
constexpr const char* introStatus = i18nMark("intro");
constexpr const char* gapStatus = i18nMark("waiting for the movie to begin");
constexpr const char* creditsStatus = i18nMark("credits");
constexpr const char* restartLead = i18nMark("restart: ");

// What the show is doing, as far as its status line tells it.
enum class Phase { none, gap, towardsHold, atHold, credits };
constexpr int aliveEveryMs = 1000; // the keep-alive's own limit (platform/systemd)

// The watch's own record, from start-up to exit.
struct ServiceWatch {
    bool readyTold = false;
    bool introTold = false;
    Phase toldPhase = Phase::none;
    int32_t toldHold = -1;  // the hold of the last status told; -1: none told
    bool watching = false;  // the last tick should play: frameSince counts
    int32_t lastFrame = 0;  // currentFrame in that tick
    int32_t frameSince = 0; // ShowClock ms since currentFrame became lastFrame
    bool stalledOnce = false;
    int32_t stalledAt = 0; // ShowClock ms of the first stall's reload
    bool givenUp = false;  // no progress is reported again
};
ServiceWatch watch;

void reportProgress() {
    if (!watch.givenUp) serviceAlive();
}

// The hold step approaches the active hold: the movie should be playing.
bool shouldPlay() {
    const HoldPoint& hold = holdSlot(show.activeHold);
    return show.mainStarted != 0 && hold.active == 1 && show.currentFrame < hold.frame;
}

void tellReadyOnce() {
    if (watch.readyTold || show.mainStarted == 0) return;
    watch.readyTold = true;
    serviceReady();
}

// The hold approached lies past the end frame: the end comes first.
bool inCredits(const HoldPoint& hold) {
    return hold.active != 1 || hold.frame > talk.endFrame;
}

Phase phaseNow() {
    if (show.mainStarted == 0) return Phase::gap;
    const HoldPoint& hold = holdSlot(show.activeHold);
    if (inCredits(hold)) return Phase::credits;
    return show.currentFrame >= hold.frame ? Phase::atHold : Phase::towardsHold;
}

// The kiosk's restart after the credits begins again at hold 0: the first
// leg says so.
std::string statusText(Phase phase, bool restarted) {
    switch (phase) {
    case Phase::gap:
        return i18nText(gapStatus);
    case Phase::credits:
        return i18nText(creditsStatus);
    case Phase::atHold:
        return holdLine(i18nText("Hold"), show.activeHold);
    default:
        break;
    }
    return std::string(restarted ? i18nText(restartLead) : "") + i18nText("running to hold") + " " +
           std::to_string(show.activeHold);
}

// Told only when it changed: a text is made a few times a minute, not per tick.
void tellStatusWhenChanged() {
    Phase phase = phaseNow();
    if (phase == watch.toldPhase && show.activeHold == watch.toldHold) return;
    bool restarted = watch.toldPhase == Phase::credits && phase == Phase::towardsHold;
    watch.toldPhase = phase;
    watch.toldHold = show.activeHold;
    serviceStatus(statusText(phase, restarted));
}

// The player is made anew and goes on from where it stood. The stalled one is
// let go without waiting for it: its threads may never return.
void reloadMainMovie(int frame) {
    movieAbandon(mainMovie);
    if (!movieLoad(mainMovie, mainMoviePath())) movieFailure(mainMoviePath());
    placeMainMovie();
    moviePlay(mainMovie);
    movieMoveTo(mainMovie, frame);
}

// Under a manager's watchdog the progress reports end and the manager
// restarts the show; with none watching, the show ends here with exit code 1.
void giveUp() {
    if (!serviceWatchdogOn()) {
        std::fprintf(stderr, "show: the movie stalled again at frame %d; the show ends\n",
                     int(show.currentFrame));
        movieAbandon(mainMovie);
        endShowFailed();
    }
    watch.givenUp = true;
    std::fprintf(stderr,
                 "show: the movie stalled again at frame %d; progress is no longer reported\n",
                 int(show.currentFrame));
}

void movieStalled() {
    int32_t now = clockNow();
    watch.frameSince = now;
    if (watch.givenUp) return;
    if (watch.stalledOnce && clockSince(now, watch.stalledAt) < stallRepeatMs) {
        giveUp();
        return;
    }
    std::fprintf(stderr,
                 "show: the movie showed no new frame for %d s at frame %d; loading it again\n",
                 stallMs / 1000, int(show.currentFrame));
    watch.stalledOnce = true;
    watch.stalledAt = now;
    reloadMainMovie(show.currentFrame);
    watch.frameSince = clockNow(); // the load's own time is no stall
}

// While it should play, progress is a frame that moved on; otherwise the show
// stands on a hold (or leaves the movie alone) and that is progress too.
void watchProgress() {
    if (!shouldPlay()) {
        watch.watching = false;
        reportProgress();
        return;
    }
    if (!watch.watching || show.currentFrame != watch.lastFrame) {
        watch.watching = true;
        watch.lastFrame = show.currentFrame;
        watch.frameSince = clockNow();
        reportProgress();
        return;
    }
    if (clockSince(clockNow(), watch.frameSince) >= stallMs) movieStalled();
}
} // namespace

void resetServiceWatch() {
    watch = ServiceWatch{};
}

void serviceWatchIntroStep() {
    if (!watch.introTold) serviceStatus(i18nText(introStatus));
    watch.introTold = true;
    reportProgress();
}

void serviceWatchStep() {
    tellReadyOnce();
    tellStatusWhenChanged();
    watchProgress();
}

int serviceWatchDueIn() {
    return shouldPlay() || show.mainStarted == 0 ? 0 : aliveEveryMs;
}
