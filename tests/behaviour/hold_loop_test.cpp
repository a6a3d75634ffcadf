// Holds that do more: a loop played over and over at a hold, and a hold that
// moves on by itself (advance_after) in both builds.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/movie.h"
#include "playback/hold_controller.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"

namespace {
// Hold 5 of the built-in talk (frame 1202) loops from 1120: the third music
// cue (frame 1138) lies inside the loop.
constexpr int loopHold = 5, loopHoldFrame = 1202, loopStart = 1120, cueInLoop = 1138;

// The talk's holds registered again with hold `hold` given a loop and a wait.
void giveHold(int hold, int loopFrom, double advanceAfter) {
    talk.holds[size_t(hold)].loopFrom = loopFrom;
    talk.holds[size_t(hold)].advanceAfter = advanceAfter;
    createHoldTable();
    registerTalkHoldPoints();
}

int cueTrackStarts() {
    return int(fake::logStartingWith("soundPlay " + std::to_string(musicCue(2).sound)).size());
}

// What the audience saw while the show ran: the frames the player showed after
// each tick, and how often the picture went back (a wrap of the loop).
struct Watched {
    int lowest = 1 << 30, highest = -1, wraps = 0;
};

void watchTicks(Watched& seen, int ticks) {
    int before = fake::movieFrameNow(mainMovie);
    for (int i = 0; i < ticks; ++i) {
        tick();
        int frame = fake::movieFrameNow(mainMovie);
        if (frame < before) seen.wraps++;
        seen.lowest = std::min(seen.lowest, frame);
        seen.highest = std::max(seen.highest, frame);
        before = frame;
    }
}

class HoldLoop : public ShowTest {
  protected:
    // Paused on hold 4's frame, heading for the loop hold, whose own wait
    // (kiosk) outlasts every test. Four ticks a frame: the show sees every
    // frame the player shows.
    void SetUp() override {
        ShowTest::SetUp();
        giveHold(loopHold, loopStart, 1000);
        show.targetHold = loopHold;
        show.currentFrame = 1100;
        fake::setMoviePaused(mainMovie, 1100);
        fake::setAutoAdvance(10);
        tickUntil([] { return show.currentFrame == loopHoldFrame; }, 2000);
    }
};

TEST_F(HoldLoop, TheStretchPlaysOverAndOverAndItsCueStartsOnce) {
    ASSERT_EQ(show.currentFrame, loopHoldFrame);
    Watched seen;
    watchTicks(seen, 3000); // 30 s: more than eight passes of 83 frames
    EXPECT_EQ(seen.lowest, loopStart);
    EXPECT_EQ(seen.highest, loopHoldFrame);
    EXPECT_GE(seen.wraps, 8);
    EXPECT_EQ(show.currentFrame, loopHoldFrame) << "the show stands on the hold's frame";
    EXPECT_EQ(show.activeHold, loopHold);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::playing);
    EXPECT_TRUE(fake::logStartingWith("moviePause").empty());
    EXPECT_EQ(fake::logStartingWith("movieLoop"),
              std::vector<std::string>{"movieLoop 0 1120 1202"});
    EXPECT_EQ(cueTrackStarts(), 1);
    EXPECT_EQ(holdStepDueIn(), -1) << "the player loops by itself: no tick is due";
}

// A tick that comes late sees the player past its wrap already: the show has
// arrived all the same.
TEST_F(ShowTest, AWrapSeenLateIsAnArrival) {
    giveHold(loopHold, loopStart, 0);
    show.targetHold = loopHold;
    show.currentFrame = 1190;
    fake::setMoviePlaying(mainMovie, 1190);
    tick();
    fake::setAutoAdvance(0);
    fake::advanceClock(1000); // 25 frames: 1190 + 25 wraps to 1132
    tick();
    EXPECT_LT(fake::movieFrameNow(mainMovie), 1190);
    EXPECT_EQ(show.currentFrame, loopHoldFrame);
}

struct LeaveCase {
    const char* name;
    int key;           // released at the chosen point of a pass; -1: a remote's jump
    int jumpTo;        // the remote's hold, with key -1
    int targetAfter;   // the hold the show then heads for
    int seekAfter;     // the move made at once; -1: none
    int standsOnFrame; // the frame the show ends on
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaveLoop : public HoldLoop, public ::testing::WithParamInterface<LeaveCase> {};

// In the middle of a pass (frame 1150): Next and a jump onward play the pass
// out into the next part, a digit or jump further on goes straight to its
// hold's frame; Back, a digit and a jump back go back as at any hold. The cue
// inside the loop never starts again, the loop is ended, and the show stands
// exactly on its new hold.
TEST_P(LeaveLoop, FromInsideAPass) {
    const LeaveCase& c = GetParam();
    tickUntil([] { return fake::movieFrameNow(mainMovie) == 1150; }, 5000);
    fake::clearLog();
    if (c.key >= 0)
        fake::tapUnseen(c.key);
    else
        inputInjectHoldJump(c.jumpTo);
    tick();
    EXPECT_EQ(show.targetHold, c.targetAfter);
    std::vector<std::string> moves = fake::logStartingWith("movieMoveTo");
    if (c.seekAfter < 0)
        EXPECT_TRUE(moves.empty());
    else
        EXPECT_EQ(moves, std::vector<std::string>{"movieMoveTo 0 " + std::to_string(c.seekAfter)});
    EXPECT_EQ(fake::logStartingWith("movieLoop"), std::vector<std::string>{"movieLoop 0 -1 -1"});
    int lowestTaken = show.currentFrame;
    for (int i = 0; i < 20000 && show.currentFrame != c.standsOnFrame; ++i) {
        tick();
        lowestTaken = std::min(lowestTaken, show.currentFrame);
    }
    tickUntil([] { return false; }, 50);
    EXPECT_EQ(show.currentFrame, c.standsOnFrame);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), c.standsOnFrame);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_EQ(cueTrackStarts(), 0);
    if (c.seekAfter < 0) {
        EXPECT_EQ(lowestTaken, loopHoldFrame) << "the pass played out unseen";
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, LeaveLoop,
                         ::testing::Values(LeaveCase{"Next", key::pageUp, 0, 6, -1, 1609},
                                           LeaveCase{"JumpOnward", -1, 6, 6, -1, 1609},
                                           LeaveCase{"JumpOverOne", -1, 7, 7, 1658, 1658},
                                           LeaveCase{"Digit7", key::digit1 + 6, 0, 7, 1658, 1658},
                                           LeaveCase{"Back", key::pageDown, 0, 4, 1097, 1100},
                                           LeaveCase{"JumpBack", -1, 3, 3, 1018, 1021},
                                           LeaveCase{"Digit3", key::digit1 + 2, 0, 3, 1018, 1021}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             return std::string(info.param.name);
                         });

// Escape inside the loop ends the show as at any hold before the finale frame.
TEST_F(HoldLoop, EscapeEndsTheShow) {
    tickUntil([] { return fake::movieFrameNow(mainMovie) == 1150; }, 5000);
    fake::tapUnseen(key::escape);
    EXPECT_EQ(runToExit([] { tick(); }), 0);
}

// Back from the next hold lands in the loop again: the show plays into the
// stretch and loops once more. (The kiosk keeps the next hold's wait running
// across a key, and that wait would move the show on again.)
TEST_F(HoldLoop, BackFromTheNextHoldLoopsAgain) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build";
    fake::tapUnseen(key::pageUp);
    tickUntil([] { return show.currentFrame == 1609; }, 50000);
    tickUntil([] { return false; }, 10);
    fake::tapUnseen(key::pageDown);
    tickUntil([] { return show.currentFrame == loopHoldFrame; }, 2000);
    Watched seen;
    watchTicks(seen, 1000);
    EXPECT_EQ(seen.lowest, loopStart);
    EXPECT_EQ(seen.highest, loopHoldFrame);
    EXPECT_GE(seen.wraps, 2);
}

// The kiosk's wait at a loop hold runs from the first arrival, through the
// wraps, whether the build's 3.5 s or the hold's own. The move comes within
// three ticks of the wait's end: one finds it passed, the next moves on, and
// the arrival was taken in the tick after the one that started it.
TEST_F(HoldLoop, TheKioskWaitCountsFromTheFirstArrival) {
    if (kBuild != Build::kiosk) GTEST_SKIP() << "kiosk build";
    for (double own : {0.0, 5.0}) {
        prepareShow();
        giveHold(loopHold, loopStart, own);
        show.targetHold = loopHold;
        show.currentFrame = 1190;
        fake::setMoviePlaying(mainMovie, 1190);
        fake::setAutoAdvance(10);
        tickUntil([] { return show.currentFrame == loopHoldFrame; }, 2000);
        int arrival = fake::clock();
        tickUntil([] { return show.targetHold != loopHold; }, 10000);
        int wait = own > 0 ? 5000 : advanceWaitMs;
        EXPECT_GT(fake::clock() - arrival, wait) << own;
        EXPECT_LE(fake::clock() - arrival, wait + 30) << own;
        EXPECT_EQ(show.targetHold, loopHold + 1) << own;
    }
}

// advance_after at hold 4: the show moves on by itself that long after
// arriving, in either build; a hold without it keeps the build's rule.
TEST_F(ShowTest, AHoldWithItsOwnWaitMovesOnByItself) {
    giveHold(4, -1, 2);
    show.targetHold = 4;
    show.currentFrame = 1090;
    fake::setMoviePlaying(mainMovie, 1090);
    fake::setAutoAdvance(10);
    tickUntil([] { return show.currentFrame == 1100; }, 2000);
    int arrival = fake::clock();
    tickUntil([] { return show.targetHold != 4; }, 1000);
    EXPECT_GT(fake::clock() - arrival, 2000);
    EXPECT_LE(fake::clock() - arrival, 2030); // three ticks, as above
    EXPECT_EQ(show.targetHold, 5);
    tickUntil([] { return show.currentFrame == 1202; }, 2000);
    arrival = fake::clock();
    tickUntil([] { return show.targetHold != 5; }, 1000); // 10 s
    bool kiosk = kBuild == Build::kiosk;
    EXPECT_EQ(show.targetHold, kiosk ? 6 : 5) << "the presenter waits for the speaker";
    if (kiosk) {
        EXPECT_LE(fake::clock() - arrival, advanceWaitMs + 30);
    }
}

// The presenter's speaker moves first (Next at 1 s): the hold's wait is over,
// and the next hold, which has no wait, is not left by the old one.
TEST_F(ShowTest, ThePresenterSpeakerMovingFirstEndsTheWait) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build";
    giveHold(4, -1, 2);
    show.targetHold = 4;
    show.currentFrame = 1100;
    fake::setMoviePaused(mainMovie, 1100);
    fake::setAutoAdvance(10);
    tick();
    EXPECT_EQ(show.advanceStage, AdvanceStage::waiting);
    tickUntil([] { return false; }, 100);
    fake::tapUnseen(key::pageUp);
    tickUntil([] { return show.currentFrame == 1202; }, 2000);
    tickUntil([] { return false; }, 1000);
    EXPECT_EQ(show.targetHold, 5);
    EXPECT_EQ(show.advanceStage, AdvanceStage::idle);
    // Back to hold 4: its wait starts afresh on arrival.
    fake::tapUnseen(key::pageDown);
    tickUntil([] { return show.currentFrame == 1100; }, 2000);
    int arrival = fake::clock();
    tickUntil([] { return show.targetHold != 4; }, 1000);
    EXPECT_GT(fake::clock() - arrival, 2000);
    EXPECT_EQ(show.targetHold, 5);
}
} // namespace
