// The shared fixture of the behaviour tests, compiled into every behaviour test binary.
#include "tests/behaviour/show_fixture.h"

#include <fstream>
#include <sstream>

#include "overlay/overlay.h"
#include "platform/display.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "playback/hold_controller.h"
#include "playback/show_end.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "tests/support/show_records.h"
#include "venue/service_watch.h"
#include "venue/show_monitor.h"

// Sets up a show on the fake platform that already stands in its main movie, and gives the tests
// ways to drive it: single controller steps, whole ticks, or the full program with its windows
// answered automatically. Ends that the fakes signal by exceptions are turned into return codes.
WindowEvent click(int window, int control) {
    return {WindowEventKind::control, window, control};
}

WindowEvent closeRequest(int window) {
    return {WindowEventKind::close, window, 0};
}

// Returns the exit code, loopEnded when the fakes' loop limit stopped the run, or -1 when run
// simply returned.
int runToExit(const std::function<void()>& run) {
    try {
        run();
    } catch (const fake::ProcessExit& exit) {
        return exit.code;
    } catch (const fake::LoopLimit&) {
        return loopEnded;
    }
    return -1;
}

int runFront(std::vector<std::string> words) {
    words.insert(words.begin(), "presenter");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // The closing null follows main's convention and is not counted in the size passed on. The
    // pointers lead into words, which must not change from here on.
    argv.push_back(nullptr);
    return runProgram(int(words.size()), argv.data());
}

std::string operatorGuideExample(const std::string& marker) {
    std::ifstream file(std::string(VELANDOR_SOURCE_DIR) + "/docs/operator.md");
    std::stringstream text;
    text << file.rdbuf();
    std::string guide = text.str();
    size_t at = guide.find(marker);
    size_t start = at == std::string::npos ? at : guide.find("```toml\n", at);
    if (start == std::string::npos) return "";
    start += 8;
    size_t end = guide.find("```", start);
    return end == std::string::npos ? "" : guide.substr(start, end - start);
}

int runShowFor(int examinations) {
    fake::setExaminationLimit(examinations);
    return runToExit(runShow);
}

void answerWindows() {
    fake::onWindowWait([](int) {
        // Feedback is checked first, so with both windows open it is closed before the launcher is
        // started.
        if (fake::windowOpenNow(feedbackWindow))
            fake::queueWindowEvent(closeRequest(feedbackWindow));
        else if (fake::windowOpenNow(launcherWindow))
            fake::queueWindowEvent(click(launcherWindow, startButton));
    });
}

void prepareShow() {
    fake::reset();
    answerWindows();
    resetShowForTest();
    soundInit();
    displayOpen(1024, 768, 32, "3D Velandor");
    movieLoad(mainMovie, "Cinematics.avi");
    registerTalkMusicCues();
    registerTalkHoldPoints();
    show.mainStarted = 1;
    // Clears the log last, so tests see none of the set-up's calls.
    fake::clearLog();
}

void controllerSteps() {
    holdStep();
    soundtrackStep();
    endCheck();
}

void tick() {
    mainLoopTick();
}

int tickUntil(const std::function<bool()>& done, int limit) {
    int ticks = 0;
    // Asks before each tick, so a condition already true costs none. Reaching the limit raises no
    // error; callers must check the state themselves.
    while (ticks < limit && !done()) {
        tick();
        ++ticks;
    }
    return ticks;
}
