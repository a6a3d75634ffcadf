#include "shell/main_loop.h"

#include <cstdint>

#include "console/console.h"
#include "overlay/overlay.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/movie.h"
#include "playback/hold_controller.h"
#include "playback/presenter_keys.h"
#include "playback/show_end.h"
#include "playback/shutdown.h"
#include "shell/remote_control.h"
#include "shell/service_watch.h"
#include "shell/show_monitor.h"
#include "show/build_variant.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "show/talk_clock.h"
#include "soundtrack/soundtrack.h"

namespace {
constexpr int microsecondsPerSecond = 1000000;

// Unpaced (the default) the loops never wait; with a tick rate each pass ends
// by waiting for input or the player's news, at most one tick's time.
void paceLoop() {
    if (options.tickRate > 0) loopWait(microsecondsPerSecond / options.tickRate);
}

void startMainMovieWhenDue() {
    if (show.mainStarted != 0 || !clockPassed(show.mainStartAt)) return;
    show.mainStarted = 1;
    moviePlay(mainMovie);
    startTalkClock(clockNow(), clockTimeOfDay());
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
    if (kBuild == Build::kiosk) advanceTick();
    holdStep();
    soundtrackStep();
    endCheck();
    serviceWatchStep();
    consoleStep();
    remoteControlStep();
}

void runMainLoop() {
    for (;;) {
        mainLoopTick();
        paceLoop();
    }
}
