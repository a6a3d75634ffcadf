#include "shell/main_loop.h"

#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "overlay/overlay.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/movie.h"
#include "playback/hold_controller.h"
#include "playback/hold_still.h"
#include "playback/presenter_keys.h"
#include "playback/show_end.h"
#include "playback/shutdown.h"
#include "rehearsals/rehearsal.h"
#include "show/build_variant.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk_clock.h"
#include "venue/remote_control.h"
#include "venue/service_watch.h"
#include "venue/show_monitor.h"

namespace {
constexpr int microsecondsPerSecond = 1000000;
constexpr int microsecondsPerMs = 1000;
// The longest a paced main loop waits with nothing due: a bound on how late
// a step whose deadline went unsaid would be.
constexpr int longestIdleWaitMs = 1000;

// Unpaced (the default) the loops never wait; with a tick rate each pass ends
// by waiting for input or the player's news, at most one tick's time.
void paceLoop() {
    if (options.tickRate > 0) loopWait(microsecondsPerSecond / options.tickRate);
}

int mainStartDueIn() {
    if (show.mainStarted != 0) return -1;
    int32_t left = clockSince(show.mainStartAt, clockNow()) + 1; // strictly past it
    return left > 0 ? left : 0;
}

// The soonest of the steps' own next deadlines, in ms: 0 when one has
// something due in the next tick, -1 when none has any.
int soonestDueIn() {
    const int dues[] = {mainStartDueIn(), overlayDueIn(),       advanceDueIn(),
                        holdStepDueIn(),  soundtrackDueIn(),    serviceWatchDueIn(),
                        consoleDueIn(),   remoteControlDueIn(), showMonitorDueIn(),
                        holdStillDueIn()};
    int soonest = -1;
    for (int due : dues)
        if (due >= 0 && (soonest < 0 || due < soonest)) soonest = due;
    return soonest;
}

void startMainMovieWhenDue() {
    if (show.mainStarted != 0 || !clockPassed(show.mainStartAt)) return;
    show.mainStarted = 1;
    moviePlay(mainMovie);
    startTalkClock(clockNow(), clockTimeOfDay());
    beginRehearsal(clockNow());
}

// The intro counts as seen once it has reported a frame beyond its first; a
// seen intro that reports 0 has stopped (the query at its end stops it).
bool introPass(int& introSeen) {
    loopTickBegan();
    endShowIfStopped();
    followShowMonitor();
    inputKeyboardRefresh();
    if (movieQuery(introMovie) > 0) introSeen = 1;
    if (introSeen == 1) openConsoleWhenDue();
    serviceWatchIntroStep();
    if (introSeen == 1 && movieQuery(introMovie) == 0) return false;
    return !inputKeyReleased(key::escape);
}
} // namespace

void runIntro() {
    int introSeen = 0;
    while (introPass(introSeen))
        paceLoop();
}

void mainLoopTick() {
    loopTickBegan();
    endShowIfStopped();
    followShowMonitor();
    startMainMovieWhenDue();
    presenterKeysStep();
    drawOverlay();
    advanceTick();
    holdStep();
    holdStillStep();
    rehearsalStep();
    soundtrackStep();
    endCheck();
    serviceWatchStep();
    consoleStep();
    remoteControlStep();
}

int mainLoopWaitMicroseconds() {
    if (options.tickRate <= 0) return 0;
    int tick = microsecondsPerSecond / options.tickRate;
    int due = soonestDueIn();
    if (due < 0 || due > longestIdleWaitMs) due = longestIdleWaitMs;
    return std::max(tick, due * microsecondsPerMs);
}

void runMainLoop() {
    for (;;) {
        mainLoopTick();
        int wait = mainLoopWaitMicroseconds();
        if (wait > 0) loopWait(wait);
    }
}
