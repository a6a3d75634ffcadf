// The shared fixture of the behaviour tests (compiled into both binaries; the
// file name ends in _test so that the test binaries glob it).
#include "tests/behaviour/show_fixture.h"

#include "overlay/overlay.h"
#include "platform/display.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "playback/hold_table.h"
#include "playback/main_movie.h"
#include "shell/main_loop.h"
#include "shell/options.h"
#include "shell/show_state.h"
#include "shell/talk.h"
#include "soundtrack/soundtrack.h"

namespace {
constexpr int launcherWindow = 0;
constexpr int startButton = 0;
constexpr int feedbackWindow = 1;
} // namespace

// Answers window waits so that a test does not stall in one. The feedback window is looked at
// first, so it is closed before the launcher's start button is pressed.
void answerWindows() {
    fake::onWindowWait([](int) {
        if (fake::windowOpenNow(feedbackWindow))
            fake::queueWindowEvent({WindowEventKind::close, feedbackWindow, 0});
        else if (fake::windowOpenNow(launcherWindow))
            fake::queueWindowEvent({WindowEventKind::control, launcherWindow, startButton});
    });
}

void prepareShow() {
    fake::reset();
    answerWindows();
    resetShowState();
    options = ShowOptions{};
    talk = builtInTalk();
    createHoldTable();
    createCueList();
    frameRateCounter = FrameRateCounter{};
    soundInit();
    displayOpen(1024, 768, 32, "3D Velandor");
    movieLoad(mainMovie, "Cinematics.avi");
    registerTalkMusicCues();
    registerTalkHoldPoints();
    // Set after resetShowState, so that ticks begin with the main part already started.
    show.mainStarted = 1;
    // Comes last, so a test's log holds none of the preparation.
    fake::clearLog();
}

void tick() {
    mainLoopTick();
}

// Checks the condition before each tick, so it returns 0 if that already holds. A result equal to
// limit does not tell success from giving up.
int tickUntil(const std::function<bool()>& done, int limit) {
    int ticks = 0;
    while (ticks < limit && !done()) {
        tick();
        ++ticks;
    }
    return ticks;
}
