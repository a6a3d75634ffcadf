// The launcher window with the movie preload, and the ways out of it through
// endShow, on the fake platform.
#include <gtest/gtest.h>

#include "platform/windows.h"
#include "playback/shutdown.h"
#include "shell/launcher.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "show/temp_copy.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/fake/fake.h"
#include "tests/support/show_records.h"

namespace {
const std::string tempCopy = "/tmp/fake/Cinematics.avi";

WindowEvent otherEvent() {
    return {WindowEventKind::other, 0, 0};
}

class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first, so that the file added last is in the fake when the preload looks
        // for it.
        fake::reset();
        resetShowForTest();
        fake::addFile("Cinematics.avi", "the movie");
    }

    // The progress-bar positions set while the preload ran, in order.
    static std::vector<int> progressPositions() {
        std::vector<int> positions;
        // The 2 is the progress bar's control number, which leaves other controls out; what
        // remains after the prefix is the position as a number.
        for (const std::string& entry : fake::logStartingWith("windowSetControlValue 2 "))
            positions.push_back(
                std::stoi(entry.substr(std::string("windowSetControlValue 2 ").size())));
        return positions;
    }
};

TEST_F(LauncherTest, PreloadStartsFirstThenTheWindowItsSoundAndControlsInOrder) {
    // With the thread held back, the copy cannot slip its own entries between the launcher's
    // calls, which makes the exact list below comparable. The click is queued beforehand, so the
    // first wait ends the launcher.
    fake::holdThreads(true);
    fake::queueWindowEvent(click(launcherWindow, startButton));
    runLauncher();
    std::vector<std::string> expected = {
        "threadStart 1",
        "windowOpen 0 360 248 650 373 3D Velandor.",
        "systemSoundPlay GFX\\start.wav",
        "windowAddButton 0 0 230 310 200 50 Referat Starten",
        "windowAddLabel 0 1 10 10 630 220 Benötigt für das Anzeigen des Referates wird:\n   Der "
        "XVID-Video Codec (liegt im Ordner). \n\n\n,\nWICHTIG:!! \nDrücke ESC zum beenden\n Drücke "
        "BILD UP oder PFEIL LINKS zum seitenweiterschalten.\n\n Viel Spaß beim Anschauen, Euer "
        "Quorvel ;) ",
        "windowAddCheckBox 0 7 105 200 345 15 LOW Quality (800*600) für alte Rechner.",
        "windowAddProgressBar 0 2 130 270 400 20",
        "windowAddLabel 0 3 130 240 400 20 Cinematics werden vorgeladen..... Bitte warten",
        "windowWaitEvent 1000",
    };
    std::vector<std::string> log = fake::log();
    // Just the beginning of the log is compared. The size is asserted first because resize would
    // pad a shorter log with empty entries and blur the failure.
    ASSERT_GE(log.size(), expected.size());
    log.resize(expected.size());
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(fake::windowOpenNow(0)) << "the launcher stays open behind the show";
    fake::finishThreads();
    EXPECT_EQ(fake::logStartingWith("fileCopy"),
              std::vector<std::string>{"fileCopy Cinematics.avi -> " + tempCopy})
        << "the preload copies the high-quality movie to the temporary folder";
}

TEST_F(LauncherTest, BarClimbsAtMostEvery90MsWrapsAfter100AndStandsFullWhenPreloadEnds) {
    fake::holdThreads(true);
    fake::setClock(1000);
    // Passes 1-3: events 50 ms apart (only the first and third take a step);
    // then idle waits of 1000 ms each, one step per pass, 105 steps in all by
    // pass 106; the copy ends before pass 107; two idle passes; start.
    fake::onWindowWait([](int wait) {
        // The clock advances 50 ms for passes 1 to 3: the second comes 50 ms after a step, under
        // the 90 needed, and the third 100 ms after it. That makes 2 steps, and passes 4 to 106
        // add 103, giving 105.
        if (wait <= 3) {
            fake::advanceClock(50);
            fake::queueWindowEvent(otherEvent());
        }
        if (wait == 107) fake::finishThreads();
        if (wait == 110) fake::queueWindowEvent(click(launcherWindow, startButton));
    });
    runLauncher();
    std::vector<int> expected;
    // The 105 steps are 1 to 100 followed by 0 to 4, since the bar restarts at 0 after 100. The
    // closing 100 stands once: the idle passes after the preload's end do not set it again.
    for (int step = 1; step <= 100; ++step)
        expected.push_back(step);
    for (int step = 0; step <= 4; ++step)
        expected.push_back(step);
    expected.push_back(100);
    EXPECT_EQ(progressPositions(), expected);
    EXPECT_EQ(fake::logStartingWith("windowSetControlText"),
              std::vector<std::string>{"windowSetControlText 3 Cintematics erfolgreich geladen."});
    EXPECT_EQ(fake::controlValueOf(progressBar), 100);
    EXPECT_EQ(fake::controlTextOf(preloadStatus), "Cintematics erfolgreich geladen.");
}

TEST_F(LauncherTest, FailedCopyStillEndsAsLoadedWithFullBar) {
    fake::failures().copies.insert("Cinematics.avi");
    fake::queueWindowEvent(click(launcherWindow, startButton));
    runLauncher();
    EXPECT_EQ(fake::controlTextOf(preloadStatus), "Cintematics erfolgreich geladen.");
    // The thread is not held here, so the preload is over before the bar takes its first step and
    // 100 is the sole position. A failed copy shows the same text as a successful one.
    EXPECT_EQ(progressPositions(), std::vector<int>{100});
}

struct QualityCase {
    const char* name;
    std::vector<int> ticks; // the box's state after each click on it
    int lowQuality, width, height;
};

class LauncherQuality : public LauncherTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(LauncherQuality, OnlyTheBoxStateAtTheStartClickCounts) {
    const QualityCase& c = GetParam();
    // Each click toggles the box and then reports the click; the start
    // button follows the last one.
    fake::onWindowWait([&c](int wait) {
        // Waits count from 1, so click n takes ticks[n - 1]. For "twice" the box is 1 at wait 1
        // and 0 at wait 2, and wait 3 brings the start button; for "never" the start comes at wait
        // 1.
        if (wait <= int(c.ticks.size())) {
            fake::setControlValue(lowQualityBox, c.ticks[wait - 1]);
            fake::queueWindowEvent(click(launcherWindow, lowQualityBox));
        }
        if (wait == int(c.ticks.size()) + 1)
            fake::queueWindowEvent(click(launcherWindow, startButton));
    });
    runLauncher();
    EXPECT_EQ(show.lowQuality, c.lowQuality);
    EXPECT_EQ(show.screenWidth, c.width);
    EXPECT_EQ(show.screenHeight, c.height);
    EXPECT_EQ(fake::logStartingWith("windowControlValue").size(), 0u) << "reading is not logged";
}

INSTANTIATE_TEST_SUITE_P(Clicks, LauncherQuality,
                         ::testing::Values(QualityCase{"never", {}, 0, 1024, 768},
                                           QualityCase{"once", {1}, 1, 800, 600},
                                           QualityCase{"twice", {1, 0}, 0, 1024, 768},
                                           QualityCase{"thrice", {1, 0, 1}, 1, 800, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, StartWhilePreloadRunsReturnsAtOnceAndLeavesTheCopyAlone) {
    fake::holdThreads(true);
    fake::queueWindowEvent(click(launcherWindow, startButton));
    runLauncher();
    // A single wait shows that the start click does not wait for the preload; the copy is made
    // later, when the thread is let go.
    EXPECT_EQ(fake::windowWaits(), 1);
    EXPECT_EQ(fake::logStartingWith("fileDelete").size(), 0u);
    EXPECT_EQ(fake::logStartingWith("fileCopy").size(), 0u) << "the copy is still to come";
    fake::finishThreads();
    EXPECT_TRUE(fake::fileExistsNow(tempCopy));
}

TEST_F(LauncherTest, ClicksOnOtherControlsAndOtherEventsDoNotStart) {
    // Wait 4 queues nothing and stands for a plain timeout. Five waits in total mean that the
    // launcher stayed open through the four before the start click.
    fake::onWindowWait([](int wait) {
        if (wait == 1) fake::queueWindowEvent(click(launcherWindow, preloadStatus));
        if (wait == 2) fake::queueWindowEvent(otherEvent());
        if (wait == 3) fake::queueWindowEvent(click(launcherWindow, lowQualityBox));
        if (wait == 5) fake::queueWindowEvent(click(launcherWindow, startButton));
    });
    runLauncher();
    EXPECT_EQ(fake::windowWaits(), 5);
}

// One way out through the close box. fileCalls also lists window calls and the exit, because their
// order relative to the file calls matters. copyOpenable counts just when preloadRunning is set.
struct CloseCase {
    const char* name;
    bool preloadRunning;
    bool copyOpenable; // at endShow's test
    std::vector<std::string> fileCalls;
    bool copyLeft;
};

class LauncherClose : public LauncherTest, public ::testing::WithParamInterface<CloseCase> {};

// The close box ends the program through endShow: the feedback window (which
// closes the launcher) and then the copy's removal if it can be opened.
TEST_P(LauncherClose, CloseBoxEndsThroughEndShowWithExitCodeZero) {
    const CloseCase& c = GetParam();
    // The held thread writes nothing, so a partial copy is placed by hand to stand for its
    // unfinished work, locked if endShow is not to open it. Otherwise the preload makes the file
    // itself.
    if (c.preloadRunning) {
        fake::holdThreads(true);
        fake::addFile(tempCopy, "partial copy");
        fake::lockFile(tempCopy, !c.copyOpenable);
    }
    // The first wait belongs to the launcher, the second to the feedback window that endShow
    // opens; closing that window lets the program reach its exit.
    fake::onWindowWait([](int wait) {
        if (wait == 1) fake::queueWindowEvent(closeRequest(launcherWindow));
        if (wait == 2) fake::queueWindowEvent(closeRequest(feedbackWindow));
    });
    EXPECT_EQ(runToExit(runLauncher), 0);
    std::vector<std::string> calls =
        fake::logStartingWithAny({"fileDelete", "fileOpenRead", "fileClose", "windowClose 0",
                                  "windowOpen 1", "processExit"});
    EXPECT_EQ(calls, c.fileCalls);
    EXPECT_EQ(fake::fileExistsNow(tempCopy), c.copyLeft);
    EXPECT_TRUE(fake::mailsSent().empty());
}

// After a finished preload the copy is deleted first, so the later open fails and neither close
// nor delete follows. While the preload runs there is no early delete: the open succeeds, and the
// file is closed before it is deleted. If it cannot be opened, it stays.
INSTANTIATE_TEST_SUITE_P(
    Paths, LauncherClose,
    ::testing::Values(CloseCase{"afterPreload",
                                false,
                                true,
                                {"fileDelete " + tempCopy, "windowClose 0",
                                 "windowOpen 1 452 280 587 446 Feedback",
                                 "fileOpenRead 0 " + tempCopy, "processExit 0"},
                                false},
                      CloseCase{"whilePreloadRuns",
                                true,
                                true,
                                {"windowClose 0", "windowOpen 1 452 280 587 446 Feedback",
                                 "fileOpenRead 0 " + tempCopy, "fileClose 0",
                                 "fileDelete " + tempCopy, "processExit 0"},
                                false},
                      CloseCase{"whilePreloadRunsAndCopyCannotBeOpened",
                                true,
                                false,
                                {"windowClose 0", "windowOpen 1 452 280 587 446 Feedback",
                                 "fileOpenRead 0 " + tempCopy, "processExit 0"},
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, WithoutAWindowTheShowStartsAtOnceInFullQuality) {
    // The open of window 0, the launcher, fails. runLauncher then returns without a single wait,
    // and the show gets the values of an unticked box.
    fake::failures().windowOpens.insert(0);
    runLauncher();
    EXPECT_EQ(fake::windowWaits(), 0);
    EXPECT_TRUE(fake::systemSoundsPlayed().empty()) << "no start sound without the window";
    EXPECT_EQ(fake::logStartingWith("control").size(), 0u);
    EXPECT_EQ(show.lowQuality, 0);
    EXPECT_EQ(show.screenWidth, 1024);
}

TEST_F(LauncherTest, TempMoviePathIsTheTemporaryFolderAndTheHighQualityName) {
    // The folder already ends in a slash, and the name is joined to it without another.
    fake::setTempDir("/run/user/1000/velandor/");
    EXPECT_EQ(tempMoviePath(), "/run/user/1000/velandor/Cinematics.avi");
}
} // namespace
