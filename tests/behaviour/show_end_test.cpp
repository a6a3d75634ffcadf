// End of show: the kiosk build's advance and restart, the presenter build's
// finale after the credits, and both builds' Escape paths.
#include <algorithm>
#include <string>
#include <vector>

#include "finale/finale.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "playback/hold_controller.h"
#include "playback/presenter_keys.h"
#include "playback/show_end.h"
#include "show/build_variant.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "tests/behaviour/show_fixture.h"

namespace {
// Puts the show and the fake movie at chosen frames, runs whole ticks or single steps, and
// compares the fake platform's call log with the order each build must keep. The end of the
// process arrives as a thrown fake::ProcessExit, so a test can still read log and state
// afterwards. Expected orders are glued together by joined() from FinaleMarks and literal entries,
// and endingCalls() filters the log down to the same kinds of entry. Which build runs is fixed by
// kBuild: tests for one build skip in the other, while the Escape and end check tests expect
// different results in each.
const std::string tempCopy = "/tmp/fake/Cinematics.avi";

// The finale's calls among those endingCalls() picks out: its set-up starts
// the closing sound and ends with the 2000 ms pause; the explosion starts with
// the explosion sound.
struct FinaleMarks {
    // A log entry is the call's name followed by its arguments, so the last 0 is the false passed
    // as soundPlay's second argument.
    std::vector<std::string> setUp = {"soundPlay 4 0", "clockSleep 2000"};
    std::vector<std::string> run = {"soundPlay 5 0"};
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Entries are picked by prefix, so any call that begins this way joins the comparison. No expected
// list holds a moviePause: a pause during an ending therefore fails the test instead of going
// unnoticed.
std::vector<std::string> endingCalls() {
    return fake::logStartingWithAny({"movieStop 0", "movieRelease", "moviePause", "fileDelete",
                                     "displayClose", "processExit", "soundPlay 4", "soundPlay 5",
                                     "clockSleep 2000", "soundStop"});
}

class EndTest : public ShowTest {
  protected:
    // prepareShow() resets the fakes, so the clock's advance and the temporary copy must be set
    // after it or they would be lost.
    void SetUp() override {
        prepareShow();
        fake::setAutoAdvance(10);
        fake::addFile(tempCopy);
    }
    const FinaleMarks marks;
};

// Playing on from hold 23 into the credits, towards hold 24.
void inTheCredits(int frame) {
    // The show's own frame and the player's position are set to the same number, because the next
    // tick works with both.
    show.targetHold = 24;
    show.currentFrame = frame;
    fake::setMoviePlaying(mainMovie, frame);
}

TEST_F(EndTest, PresenterEndsWithTheFinaleAfterFrame3394) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build";
    fake::setLanguage("de");
    inTheCredits(3380);
    fake::setAutoAdvance(1);
    EXPECT_EQ(runToExit([] { tickUntil([] { return false; }, 100000); }), 0);
    EXPECT_EQ(endingCalls(), joined({marks.setUp,
                                     {"movieStop 0", "movieRelease 0", "fileDelete " + tempCopy},
                                     marks.run,
                                     {"movieRelease 0", "displayClose", "processExit 0"}}));
    EXPECT_FALSE(fake::fileExistsNow(tempCopy));
    EXPECT_FALSE(fake::display().active);
    auto told = fake::logStartingWith("serviceStatus");
    EXPECT_EQ(told.back(), "serviceStatus Finale") << "the credits, then the finale";
    EXPECT_NE(std::find(told.begin(), told.end(), "serviceStatus Abspann"), told.end());
}

TEST_F(EndTest, EndCheckFiresFrom3395On) {
    for (int frame : {3394, 3395}) {
        prepareShow();
        fake::setAutoAdvance(10); // the finale's fade-out is timed by the clock
        show.currentFrame = frame;
        show.targetHold = 24;
        bool ended = false;
        try {
            endCheck();
        } catch (const fake::ProcessExit&) {
            ended = true;
        }
        bool restarted = fake::logIndexOf("movieMoveTo 0 0") >= 0;
        EXPECT_EQ(ended || restarted, frame == 3395) << frame;
        EXPECT_EQ(ended, frame == 3395 && kBuild == Build::presenter) << frame;
    }
}

struct EscapeCase {
    const char* name;
    int currentFrame;
    // Whether Escape at this frame leads through the finale or straight out.
    bool finale;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class EscapePath : public EndTest, public ::testing::WithParamInterface<EscapeCase> {};

// The key step alone: Escape compares currentFrame as the last hold step left it.
TEST_P(EscapePath, CallsInThisBuildsOrder) {
    show.targetHold = 24;
    show.currentFrame = GetParam().currentFrame;
    fake::setMoviePlaying(mainMovie, GetParam().currentFrame);
    fake::tapKeys({key::escape});
    // Stays -1 when neither key step exits, so an Escape without effect fails the check for 0.
    int exitCode = -1;
    try {
        presenterKeysStep();
        presenterKeysStep();
    } catch (const fake::ProcessExit& exit) {
        exitCode = exit.code;
    }
    EXPECT_EQ(exitCode, 0);
    std::vector<std::string> expected;
    // Without the finale both builds behave alike, and the copy is deleted only after the display
    // is closed. With it, the copy goes between the set-up and the explosion.
    if (!GetParam().finale)
        expected = {"movieRelease 0", "displayClose", "fileDelete " + tempCopy, "processExit 0"};
    else if (kBuild == Build::kiosk)
        expected = joined({marks.setUp,
                           {"movieStop 0", "movieRelease 0", "fileDelete " + tempCopy},
                           marks.run,
                           {"movieRelease 0", "displayClose", "processExit 0"}});
    else // the movie stays loaded (and playing) until endShow frees it
        expected = joined({marks.setUp,
                           {"fileDelete " + tempCopy},
                           marks.run,
                           {"movieRelease 0", "displayClose", "processExit 0"}});
    EXPECT_EQ(endingCalls(), expected);
    EXPECT_FALSE(fake::fileExistsNow(tempCopy));
}

// The switch lies between 2609 and 2610; the outer cases show that it holds away from the edge
// too.
const EscapeCase escapeCases[] = {
    {"At0", 0, false},
    {"At2609", 2609, false},
    {"At2610", 2610, true},
    {"At3000", 3000, true},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Escape, EscapePath, ::testing::ValuesIn(escapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- kiosk: the unattended advance ----------------------------------------

class KioskTest : public EndTest {
  protected:
    void SetUp() override {
        // A skip here also keeps the test body from running, so the tests below need no check of
        // their own.
        if (kBuild != Build::kiosk) GTEST_SKIP() << "kiosk build";
        EndTest::SetUp();
    }
};

TEST_F(KioskTest, AdvanceIsDueOnlyStrictlyPastTheDeadline) {
    show.targetHold = 7;
    show.advanceStage = AdvanceStage::waiting;
    show.holdReached = 1;
    show.advanceDeadline = 10000;
    struct Step {
        int clock;
        AdvanceStage stage;
        int target;
        int holdReached;
    };
    // At 10000 the deadline is met but not passed, so nothing moves. The first call at 10001 only
    // marks the advance as due; the second, at the same clock, raises the target from 7 to 8 and
    // clears holdReached. Once idle, a much later clock changes nothing.
    const Step steps[] = {{9999, AdvanceStage::waiting, 7, 1},
                          {10000, AdvanceStage::waiting, 7, 1},
                          {10001, AdvanceStage::due, 7, 1},
                          {10001, AdvanceStage::idle, 8, 0},
                          {20000, AdvanceStage::idle, 8, 0}};
    for (const Step& step : steps) {
        fake::setClock(step.clock);
        advanceTick();
        EXPECT_EQ(show.advanceStage, step.stage) << step.clock;
        EXPECT_EQ(show.targetHold, step.target) << step.clock;
        EXPECT_EQ(show.holdReached, step.holdReached) << step.clock;
    }
}

// Reaching hold 3 starts a 3500 ms wait; the stage goes to 2 in the first tick
// past the deadline and the movie is resumed towards hold 4 in the tick after.
TEST_F(KioskTest, EachHoldIsHeldALittleOver3500Ms) {
    show.targetHold = 3;
    show.currentFrame = 1010;
    fake::setMoviePlaying(mainMovie, 1010);
    tickUntil([] { return show.holdReached == 1; }, 10000);
    int reachedAt = fake::clock();
    EXPECT_EQ(show.currentFrame, 1021);
    EXPECT_EQ(show.advanceStage, AdvanceStage::waiting);
    EXPECT_EQ(show.advanceDeadline, reachedAt + 3500);
    tickUntil([] { return show.advanceStage == AdvanceStage::due; }, 10000);
    EXPECT_GT(fake::clock(), reachedAt + 3500);
    // The clock moves 10 ms a tick, so the wait overshoots by one tick at most.
    EXPECT_LE(fake::clock(), reachedAt + 3500 + 10);
    EXPECT_EQ(show.targetHold, 3);
    fake::clearLog();
    tick();
    EXPECT_EQ(show.targetHold, 4);
    EXPECT_EQ(show.advanceStage, AdvanceStage::idle);
    EXPECT_EQ(fake::logStartingWith("movieResume"), std::vector<std::string>{"movieResume 0"});
    tickUntil([] { return show.holdReached == 1; }, 10000);
    EXPECT_EQ(show.currentFrame, 1100);
}

// Next during the wait after hold 16: hold 17 (25 frames on) is reached first
// and starts no wait; when the first wait runs out the show moves on again.
TEST_F(KioskTest, NextDuringTheWaitShortensTheNextHold) {
    // Hold 17 is 25 frames on, about 1000 ms at 40 ms a frame, well inside the 3500 ms wait that
    // the first tick starts.
    show.targetHold = 16;
    show.currentFrame = 2305;
    fake::setMoviePaused(mainMovie, 2305);
    tick();
    int deadline = show.advanceDeadline;
    fake::tapKeys({key::pageUp});
    tickUntil([] { return show.currentFrame == 2330; }, 1000);
    EXPECT_EQ(show.targetHold, 17);
    EXPECT_LT(fake::clock(), deadline);
    tick();
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_EQ(show.advanceDeadline, deadline); // no new wait
    tickUntil([] { return show.targetHold == 18; }, 1000);
    EXPECT_GT(fake::clock(), deadline);
    tick();
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::playing);
}

// Next at hold 4: the wait runs out while the movie is still short of hold 5
// (102 frames, about 4 s), so it passes hold 5 without stopping.
TEST_F(KioskTest, AHoldNotYetReachedWhenTheWaitEndsIsPassed) {
    // The 3500 ms wait covers only about 87 frames, so the target moves on to hold 6 near frame
    // 1187, before the movie gets to 1202.
    show.targetHold = 4;
    show.currentFrame = 1100;
    fake::setMoviePaused(mainMovie, 1100);
    tick();
    fake::tapKeys({key::pageUp});
    tick();
    tick();
    EXPECT_EQ(show.targetHold, 5);
    fake::clearLog();
    tickUntil([] { return show.currentFrame > 1202; }, 2000);
    EXPECT_EQ(show.targetHold, 6);
    EXPECT_TRUE(fake::logStartingWith("moviePause").empty());
}

// The playing movie moves to its first frame as it plays: no stop takes its
// picture down between the cycles.
TEST_F(KioskTest, RestartAfterTheCreditsStopsAllSoundsAndFadesCue1InAgain) {
    int track1 = musicCue(0).sound, track4 = musicCue(3).sound;
    soundPlay(track4, true);
    soundPlay(4, false);
    crossfade = Crossfade{.fadeStage = FadeStage::running,
                          .fadeInSound = track4,
                          .fadeOutSound = musicCue(2).sound,
                          .fadeTarget = 40,
                          .fadeLevel = 12.5f};
    show.musicLevelFactor = 0.1f;
    show.overlayVisible = 1;
    show.advanceStage = AdvanceStage::waiting; // a wait still pending does not survive the restart
    show.holdReached = 1;
    show.advanceDeadline = 1000000000;
    inTheCredits(3390);
    fake::clearLog();
    tickUntil([] { return fake::logIndexOf("movieMoveTo 0 0") >= 0; }, 1000);
    EXPECT_EQ(endingCalls(), (std::vector<std::string>{"soundStop -1"}));
    EXPECT_EQ(fake::logStartingWith("movieMoveTo"), std::vector<std::string>{"movieMoveTo 0 0"});
    EXPECT_TRUE(fake::logStartingWith("moviePlay").empty());
    EXPECT_TRUE(fake::soundsPlaying().empty());
    EXPECT_EQ(show.targetHold, 0);
    EXPECT_EQ(show.currentFrame, 0);
    EXPECT_FLOAT_EQ(show.musicLevelFactor, 1.0f);
    EXPECT_EQ(show.overlayVisible, 1);
    EXPECT_EQ(show.advanceStage, AdvanceStage::idle);
    EXPECT_EQ(show.holdReached, 0);
    EXPECT_EQ(show.advanceDeadline, 0);
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
    EXPECT_EQ(crossfade.fadeInSound, 0);
    EXPECT_EQ(crossfade.fadeOutSound, 0);
    float levelReached = crossfade.fadeLevel; // left as it was
    EXPECT_GT(levelReached, 12.5f);
    EXPECT_LT(levelReached, 13.0f);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::playing);

    fake::clearLog();
    tick();
    EXPECT_EQ(crossfade.fadeLevel, levelReached);
    EXPECT_EQ(crossfade.fadeInSound, track1);
    EXPECT_FLOAT_EQ(crossfade.fadeTarget, 30.0f);
    EXPECT_EQ(fake::logStartingWith("soundPlay"),
              std::vector<std::string>{"soundPlay " + std::to_string(track1) + " 1"});
    tick(); // the next fade begins from the level reached before the restart
    EXPECT_EQ(fake::sound(track1).volume, 12);
    tickUntil([] { return show.holdReached == 1; }, 100000);
    EXPECT_EQ(show.currentFrame, 749);
    EXPECT_EQ(show.targetHold, 0);
}

TEST_F(KioskTest, NobodyAtTheKeyboardTheShowCyclesForEver) {
    fake::setMovieForm("Cinematics.avi", 25, 3500);
    movieLoad(mainMovie, "Cinematics.avi");
    fake::setMoviePlaying(mainMovie, 0);
    fake::setAutoAdvance(20);
    int restarts = 0;
    int holdsHeld = 0;
    for (int i = 0; i < 600000 && restarts < 2; ++i) {
        int before = show.currentFrame;
        bool wasHeld = show.holdReached;
        tick();
        if (!wasHeld && show.holdReached) holdsHeld++;
        if (before > 3000 && show.currentFrame == 0) restarts++;
    }
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(holdsHeld, 2 * 24);
    EXPECT_EQ(fake::logStartingWith("movieMoveTo 0 0").size(), 2u);
    EXPECT_TRUE(fake::logStartingWith("movieStop").empty());
}
} // namespace
