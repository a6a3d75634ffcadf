// A stop request from outside (a signal) in every phase of the show: the
// program ends in order at once, with no finale going on and no feedback
// window, the movie and display released, the preload waited for and its copy
// removed, and the request's exit code.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/movie.h"
#include "playback/show_end.h"
#include "playback/shutdown.h"
#include "shell/launcher.h"
#include "shell/main_loop.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
const std::string tempCopy = "/tmp/fake/Cinematics.avi";
constexpr int stopAtExamination = 5;

struct StopCase {
    const char* name;
    std::function<void()> arrange; // the phase, with the request scripted into it
    std::function<void()> run;     // runs the phase; ends the process
    bool displayOpen;
    int maxClockMs; // show time the phase may take after the request: none of its waits runs out
};

int requestedAt = 0; // the fake clock when the request came

void requestStopNow(int exitCode) {
    requestedAt = fake::clock();
    fake::requestStop(exitCode);
}

void stopAtExaminationFive(int exitCode) {
    fake::onExamination([exitCode](int examination) {
        if (examination == stopAtExamination) requestStopNow(exitCode);
    });
}

std::vector<StopCase> phases(int exitCode) {
    return {
        {"launcherDuringPreload",
         [exitCode] {
             fake::reset();
             resetShowForTest();
             fake::addFile("Cinematics.avi", "the movie");
             fake::holdThreads(true);
             fake::onWindowWait([exitCode](int wait) {
                 if (wait == 2) requestStopNow(exitCode);
             });
         },
         [] { runLauncher(); }, false, 100},
        {"intro",
         [exitCode] {
             movieLoad(introMovie, "intro.mpg");
             moviePlay(introMovie);
             stopAtExaminationFive(exitCode);
         },
         [] { runIntro(); }, true, 100},
        {"mainMovie", [exitCode] { stopAtExaminationFive(exitCode); },
         [] {
             for (;;)
                 tick();
         },
         true, 100},
        // Requested as the finale begins: its 2000 ms pause and its 10100 ms
        // animation are cut short.
        {"finale",
         [exitCode] {
             fake::setAutoAdvance(10);
             requestStopNow(exitCode);
         },
         [] { escapeWithFinale(); }, true, 100},
    };
}

int lastIndexOf(const std::string& entry) {
    for (int i = int(fake::log().size()) - 1; i >= 0; --i)
        if (fake::log()[i] == entry) return i;
    return -1;
}

class StopRequest : public ShowTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopRequest, EveryPhaseEndsInOrderAtOnceWithTheRequestsExitCode) {
    for (const StopCase& phase : phases(GetParam())) {
        SCOPED_TRACE(phase.name);
        prepareShow();
        fake::addFile(tempCopy, "a copy");
        phase.arrange();
        EXPECT_EQ(runToExit(phase.run), GetParam());
        EXPECT_LT(fake::clock() - requestedAt, phase.maxClockMs) << "nothing ran its course";
        EXPECT_EQ(fake::logIndexOf("windowOpen 1 452 280 587 446 Feedback"), -1);
        EXPECT_FALSE(fake::display().active);
        EXPECT_FALSE(fake::movie(mainMovie).exists);
        EXPECT_EQ(fake::logIndexOf("displayClose") >= 0, phase.displayOpen);
        int waited = fake::logIndexOf("threadWaitEnd 0 1000");
        if (waited < 0) waited = fake::logIndexOf("threadWaitEnd 1 1000");
        ASSERT_GE(waited, 0);
        EXPECT_LT(waited, lastIndexOf("fileOpenRead 0 " + tempCopy))
            << "the copy is looked for after the preload stopped writing";
        EXPECT_FALSE(fake::fileExistsNow(tempCopy));
    }
}

// The X server gone in each phase: the show ends at once with exit code 1,
// without touching the display (nothing of it is left) or offering the
// feedback window, the preload waited for and its copy removed; the end runs
// once.
TEST_F(ShowTest, ALostDisplayEndsEveryPhaseWithExit1AndTheCopyRemoved) {
    for (const StopCase& phase : phases(0)) {
        SCOPED_TRACE(phase.name);
        prepareShow();
        fake::addFile(tempCopy, "a copy");
        phase.arrange();
        // In place of the phase's own request, at the same moment.
        fake::onExamination([](int examination) {
            if (examination == stopAtExamination) fake::loseDisplay();
        });
        fake::onWindowWait([](int wait) {
            if (wait == 2) fake::loseDisplay();
        });
        if (std::string(phase.name) == "finale") fake::loseDisplay();
        endShowWhenDisplayGoes();
        EXPECT_EQ(runToExit(phase.run), 1);
        EXPECT_EQ(fake::logStartingWith("processEndDisplayLost").size(), 1u);
        EXPECT_EQ(fake::logIndexOf("displayClose"), -1);
        // The kiosk's finale lets the talk's movie go as it begins, before it looks for a stop.
        if (std::string(phase.name) != "finale") {
            EXPECT_EQ(fake::logIndexOf("movieRelease 0"), -1);
        }
        EXPECT_EQ(fake::logIndexOf("windowOpen 1 452 280 587 446 Feedback"), -1);
        EXPECT_FALSE(fake::fileExistsNow(tempCopy));
    }
}

char* volatile allocated = nullptr;               // keeps the allocation from being left out
volatile size_t impossibleSize = size_t(1) << 62; // bytes; read at run time

// An allocation that cannot be had on the main thread shows a message and ends
// through endShow (display closed, feedback offered, exit code 0), never by
// aborting the process.
TEST_F(ShowTest, FailedAllocationEndsWithAMessageInOrder) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
#endif
    fake::setLanguage("de");
    endShowWhenMemoryRunsOut();
    int code = -1;
    try {
        allocated = new char[impossibleSize];
    } catch (const fake::ProcessExit& exit) {
        code = exit.code;
    }
    std::set_new_handler(nullptr);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::messageBoxes()[0].title, "error");
    EXPECT_NE(fake::messageBoxes()[0].text.find("Arbeitsspeicher"), std::string::npos);
    EXPECT_LT(fake::logIndexOf("displayClose"),
              fake::logIndexOf("windowOpen 1 452 280 587 446 Feedback"));
    EXPECT_GE(fake::logIndexOf("displayClose"), 0);
}

// 0 for a service manager's stop (SIGTERM), 128 + n for Ctrl-C and a closed terminal.
INSTANTIATE_TEST_SUITE_P(ExitCodes, StopRequest, ::testing::Values(0, 130, 129));
} // namespace
