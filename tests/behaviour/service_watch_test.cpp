// What the service manager is told while the show runs, and the watch over a
// player that stops showing new frames.
#include <algorithm>
#include <string>
#include <vector>

#include "show/build_variant.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "tests/behaviour/show_fixture.h"
#include "venue/service_watch.h"

namespace {
constexpr int tickMs = 20;

// Ticks for ms of show time, tickMs apart.
void runFor(int ms) {
    for (int t = 0; t < ms; t += tickMs) {
        tick();
        fake::advanceClock(tickMs);
    }
}

int countOf(const std::string& entry) {
    const auto& log = fake::log();
    return int(std::count(log.begin(), log.end(), entry));
}

// The index of the last entry equal to entry, or -1.
int lastIndexOf(const std::string& entry) {
    const auto& log = fake::log();
    for (int i = int(log.size()) - 1; i >= 0; --i)
        if (log[i] == entry) return i;
    return -1;
}

class ServiceWatch : public ShowTest {
  protected:
    // The movie plays towards hold 0 (frame 749) from frame 100.
    void SetUp() override {
        ShowTest::SetUp();
        fake::setLanguage("de"); // the status as a German user reads it
        fake::setMoviePlaying(mainMovie, 100);
    }
};

// The presenter stands on a hold until the speaker moves on; the kiosk moves
// on by itself after 3.5 s, so these run in the presenter build.
class ServiceWatchOnHolds : public ServiceWatch {
  protected:
    void SetUp() override {
        if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build: holds that last";
        ServiceWatch::SetUp();
    }
};

TEST_F(ServiceWatchOnHolds, ReadyOnceAndTheHoldsInTheStatus) {
    runFor(1000);
    EXPECT_EQ(countOf("serviceReady"), 1);
    EXPECT_EQ(fake::logStartingWith("serviceStatus"),
              std::vector<std::string>{"serviceStatus läuft zu Halt 0"});
    runFor(30000); // reaches frame 749 and stands there
    show.targetHold = 2;
    runFor(10000);
    EXPECT_EQ(fake::logStartingWith("serviceStatus"),
              (std::vector<std::string>{
                  "serviceStatus läuft zu Halt 0", "serviceStatus Halt 0: Gliederung",
                  "serviceStatus läuft zu Halt 2", "serviceStatus Halt 2: Atomhüllemodell"}));
    EXPECT_EQ(countOf("serviceReady"), 1);
}

// The status speaks the user's language; the talk's labels stay as the talk has them.
TEST_F(ServiceWatchOnHolds, TheStatusInTheUsersLanguage) {
    fake::setLanguage("en");
    runFor(31000); // reaches frame 749 and stands there
    EXPECT_EQ(fake::logStartingWith("serviceStatus"),
              (std::vector<std::string>{"serviceStatus running to hold 0",
                                        "serviceStatus Hold 0: Gliederung"}));
}

TEST_F(ServiceWatchOnHolds, ProgressIsToldWhilePlayingAndWhileHolding) {
    runFor(1000);
    int playing = countOf("serviceAlive");
    EXPECT_GE(playing, 1000 / 40 - 1); // every new frame (40 ms at 25 frames a second)
    runFor(30000);
    fake::clearLog();
    runFor(10000); // standing on hold 0
    EXPECT_EQ(show.currentFrame, 749);
    EXPECT_EQ(countOf("serviceAlive"), 10000 / tickMs);
}

TEST_F(ServiceWatch, AStalledMovieIsLoadedAgainOnceAtTheFrameItReached) {
    runFor(1000);
    fake::stallMovie(mainMovie);
    runFor(tickMs);
    int stalledAt = show.currentFrame;
    fake::clearLog();
    runFor(stallMs - 2 * tickMs);
    EXPECT_EQ(countOf("serviceAlive"), 0); // no progress while the picture stands
    EXPECT_EQ(fake::logIndexOf("movieLoad 0 Cinematics.avi"), -1);
    runFor(2 * tickMs);
    ASSERT_EQ(countOf("movieLoad 0 Cinematics.avi"), 1);
    int load = fake::logIndexOf("movieLoad 0 Cinematics.avi");
    EXPECT_LT(fake::logIndexOf("movieRelease 0"), load);
    EXPECT_GT(fake::logIndexOf("moviePlay 0"), load);
    EXPECT_GT(fake::logIndexOf("movieMoveTo 0 " + std::to_string(stalledAt)),
              fake::logIndexOf("moviePlay 0"));
    fake::clearLog();
    runFor(1000); // plays on from there, and says so
    EXPECT_GT(show.currentFrame, stalledAt);
    EXPECT_GT(countOf("serviceAlive"), 0);
    EXPECT_EQ(fake::logIndexOf("movieLoad 0 Cinematics.avi"), -1);
}

TEST_F(ServiceWatch, AStalledPlayerWhoseReleaseNeverReturnsIsReplacedAtOnce) {
    runFor(1000);
    fake::stallMovie(mainMovie);
    fake::hangMovieRelease(mainMovie);
    runFor(tickMs);
    int stalledAt = show.currentFrame;
    fake::clearLog();
    runFor(stallMs); // would throw fake::MainThreadHung had it waited for the old player
    EXPECT_EQ(countOf("movieRelease 0 never returns"), 0);
    int load = fake::logIndexOf("movieLoad 0 Cinematics.avi");
    ASSERT_GE(load, 0);
    EXPECT_LT(fake::logIndexOf("movieAbandon 0"), load);
    EXPECT_GT(fake::logIndexOf("movieMoveTo 0 " + std::to_string(stalledAt)), load);
    runFor(2000); // the new player plays on from the frame reached
    EXPECT_GT(show.currentFrame, stalledAt + 25);
    EXPECT_GT(countOf("serviceAlive"), 0);
}

// Under a manager's watchdog the progress reports end and the manager restarts.
TEST_F(ServiceWatch, ASecondStallWithinAMinuteEndsTheProgressReports) {
    fake::setServiceWatchdog(true);
    runFor(1000);
    fake::stallMovie(mainMovie);
    runFor(stallMs + 1000); // first stall: loaded again
    runFor(2000);
    fake::stallMovie(mainMovie);
    fake::clearLog();
    runFor(stallMs + 1000);
    EXPECT_EQ(fake::logIndexOf("movieLoad 0 Cinematics.avi"), -1); // no second load
    int lastAlive = lastIndexOf("serviceAlive");
    fake::setMoviePlaying(mainMovie, show.currentFrame); // even a player that recovers
    runFor(3000);
    EXPECT_EQ(lastIndexOf("serviceAlive"), lastAlive);
    show.targetHold = 0;
    runFor(30000); // and a hold that is reached
    EXPECT_EQ(lastIndexOf("serviceAlive"), lastAlive);
}

TEST_F(ServiceWatchOnHolds, AStallMoreThanAMinuteAfterTheFirstIsLoadedAgainToo) {
    runFor(1000);
    fake::stallMovie(mainMovie);
    runFor(stallMs + 100);
    runFor(stallRepeatMs); // reaches hold 0 and stands there
    ASSERT_EQ(show.currentFrame, 749);
    show.targetHold = 1;
    runFor(1000);
    fake::stallMovie(mainMovie);
    fake::clearLog();
    runFor(stallMs + 100);
    EXPECT_EQ(countOf("movieLoad 0 Cinematics.avi"), 1);
    fake::clearLog();
    runFor(1000);
    EXPECT_GT(countOf("serviceAlive"), 0);
}

// With no watchdog nobody would restart it: the show ends, exit code 1, without
// waiting for the stalled player.
TEST_F(ServiceWatch, ASecondStallWithinAMinuteWithNoWatchdogEndsTheShowWithExitCode1) {
    runFor(1000);
    fake::stallMovie(mainMovie);
    runFor(stallMs + 1000); // first stall: loaded again
    runFor(2000);
    fake::stallMovie(mainMovie);
    fake::hangMovieRelease(mainMovie);
    int code = -1;
    try {
        runFor(stallMs + 1000);
    } catch (const fake::ProcessExit& exit) {
        code = exit.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(countOf("movieRelease 0 never returns"), 0);
    EXPECT_EQ(countOf("movieAbandon 0"), 2);
}

// Standing on a hold, no new frame is what should happen.
TEST_F(ServiceWatchOnHolds, AStillPictureOnAHoldIsNoStall) {
    runFor(30000);
    ASSERT_EQ(show.currentFrame, 749);
    fake::stallMovie(mainMovie);
    fake::clearLog();
    runFor(3 * stallMs);
    EXPECT_EQ(fake::logIndexOf("movieLoad 0 Cinematics.avi"), -1);
    EXPECT_EQ(countOf("serviceAlive"), 3 * stallMs / tickMs);
}

// Before the main movie starts (the gap after the intro) the show runs on.
TEST_F(ServiceWatch, TheStartGapIsProgressAndNotYetReady) {
    show.mainStarted = 0;
    show.mainStartAt = fake::clock() + 100000;
    runFor(stallMs * 2);
    EXPECT_EQ(countOf("serviceReady"), 0);
    EXPECT_EQ(fake::logStartingWith("serviceStatus"),
              std::vector<std::string>{"serviceStatus wartet auf den Filmbeginn"});
    EXPECT_EQ(countOf("serviceAlive"), stallMs * 2 / tickMs);
}

// Past the last hold before the end frame the movie plays the credits, not
// towards the hold beyond it; the kiosk then starts again and says so once.
class ServiceWatchKiosk : public ServiceWatch {
  protected:
    void SetUp() override {
        if (kBuild != Build::kiosk) GTEST_SKIP() << "kiosk build: the restart";
        ServiceWatch::SetUp();
    }
};

TEST_F(ServiceWatchKiosk, TheCreditsAndTheRestartAreTold) {
    constexpr int lastHold = 23, lastHoldFrame = 2511, creditsAfter = 3394;
    fake::setMoviePlaying(mainMovie, lastHoldFrame - 50);
    show.targetHold = lastHold;
    runFor(4000); // stands on the last hold (for 2 s); the kiosk moves on 3.5 s later
    fake::clearLog();
    runFor((creditsAfter - lastHoldFrame) * 40 + 2000);
    EXPECT_EQ(fake::logStartingWith("serviceStatus"),
              (std::vector<std::string>{"serviceStatus Abspann",
                                        "serviceStatus Neustart: läuft zu Halt 0"}));
    fake::clearLog();
    runFor(40000); // hold 0 and on: as in the first round
    EXPECT_EQ(fake::logStartingWith("serviceStatus").at(0), "serviceStatus Halt 0: Gliederung");
    EXPECT_EQ(fake::logStartingWith("serviceStatus").at(1), "serviceStatus läuft zu Halt 1");
}

TEST_F(ServiceWatchKiosk, TheCreditsAndTheRestartInTheUsersLanguage) {
    constexpr int lastHold = 23, lastHoldFrame = 2511, creditsAfter = 3394;
    fake::setLanguage("en");
    fake::setMoviePlaying(mainMovie, lastHoldFrame - 50);
    show.targetHold = lastHold;
    runFor(4000);
    fake::clearLog();
    runFor((creditsAfter - lastHoldFrame) * 40 + 2000);
    EXPECT_EQ(fake::logStartingWith("serviceStatus"),
              (std::vector<std::string>{"serviceStatus credits",
                                        "serviceStatus restart: running to hold 0"}));
}

TEST_F(ServiceWatch, TheStartGapInTheUsersLanguage) {
    fake::setLanguage("en");
    show.mainStarted = 0;
    show.mainStartAt = fake::clock() + 100000;
    runFor(1000);
    EXPECT_EQ(fake::logStartingWith("serviceStatus"),
              std::vector<std::string>{"serviceStatus waiting for the movie to begin"});
}
} // namespace
