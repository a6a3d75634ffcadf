// A hold's still over the movie while the player moves to that hold: shown in
// the tick of the key (Back, a jump back, a jump over holds), handed back to
// the player once it stands on the hold's frame, and the old way (the player's
// own picture) where the still is not decoded yet.
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/input.h"
#include "playback/hold_still.h"
#include "playback/presenter_keys.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"

namespace {
class HoldStillTest : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        fake::setAutoAdvance(10); // ten ms a tick: four ticks a frame at 25 a second
        makeHoldStills();         // as the presenter does; the kiosk for its console or page
    }
    // Paused on hold `hold` as the controller leaves it.
    void standOn(int hold) {
        show.targetHold = hold;
        show.currentFrame = holdSlot(hold).frame;
        fake::setMoviePaused(mainMovie, show.currentFrame);
        tick();
        fake::clearLog();
    }
    int stillShown() const { return fake::movie(mainMovie).stillShown; }
};

struct Way {
    const char* name;
    int from;      // the hold the show stands on
    int key;       // released in the first tick; 0: a hold jump to `to` instead
    int to;        // the hold the show then heads for
    int firstMove; // the frame the key moves the movie to
};

void PrintTo(const Way& w, std::ostream* os) {
    *os << w.name;
}

class HoldStillWays : public HoldStillTest, public ::testing::WithParamInterface<Way> {
  protected:
    void press(const Way& w) {
        if (w.key != 0)
            fake::tapUnseen(w.key);
        else
            inputInjectHoldJump(w.to);
    }
};

TEST_P(HoldStillWays, TheStillIsShownInTheKeysTickAndHandedBackOnTheFrame) {
    const Way& w = GetParam();
    fake::setStillReady(w.to, true);
    standOn(w.from);
    press(w);
    tick(); // the fake's seek lands at once: a jump's still may go in this tick too
    std::vector<std::string> calls = fake::logStartingWith("movie");
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "movieMoveTo 0 " + std::to_string(w.firstMove));
    EXPECT_EQ(calls[1], "movieShowStill 0 " + std::to_string(w.to));
    EXPECT_EQ(fake::logStartingWith("movieShowStill").size(), 1u) << "shown in the key's tick";
    int frame = holdSlot(w.to).frame;
    int ticks = tickUntil([] { return fake::movie(mainMovie).stillShown < 0; }, 1000);
    EXPECT_LT(ticks, 1000) << "never handed back";
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), frame) << "handed back on the hold's frame";
    EXPECT_EQ(show.currentFrame, frame);
    EXPECT_EQ(fake::logStartingWith("movieHideStill"),
              std::vector<std::string>{"movieHideStill 0"});
    for (int i = 0; i < 50; ++i)
        tick();
    EXPECT_EQ(fake::movieFrameNow(mainMovie), frame) << "the hold stays exact";
    EXPECT_EQ(fake::logStartingWith("movieShowStill").size(), 1u);
}

// Holds 4 (1100), 5 (1202), 6 (1609), 7 (1658) of the built-in talk.
const Way ways[] = {
    {"Back", 5, key::backspace, 4, 1100 - backLeadFrames},
    {"AJumpBack", 7, 0, 4, 1100 - backLeadFrames},
    {"ADigitBack", 7, key::digit1 + 4 - 1, 4, 1100 - backLeadFrames},
    {"ADigitOverHolds", 1, key::digit1 + 7 - 1, 7, 1658},
    {"AJumpOverHolds", 1, 0, 7, 1658},
};

INSTANTIATE_TEST_SUITE_P(Ways, HoldStillWays, ::testing::ValuesIn(ways),
                         [](const auto& info) { return std::string(info.param.name); });

// While the player plays Back's last frames the still stays, though the
// controller already counts the show as approaching.
TEST_F(HoldStillTest, TheStillStaysUntilThePlayerStandsOnTheFrame) {
    fake::setStillReady(4, true);
    standOn(5);
    fake::tapUnseen(key::backspace);
    tick();
    bool playedBeneath = false;
    while (fake::movieFrameNow(mainMovie) < holdSlot(4).frame) {
        tick();
        ASSERT_EQ(stillShown(), 4) << "handed back at " << fake::movieFrameNow(mainMovie);
        playedBeneath = playedBeneath || fake::movie(mainMovie).mode == fake::MovieMode::playing;
    }
    EXPECT_TRUE(playedBeneath);
}

TEST_F(HoldStillTest, AStillNotDecodedYetShowsNothingAndBackGoesTheOldWay) {
    fake::setStillReady(5, true); // another hold's
    standOn(5);
    fake::tapUnseen(key::backspace);
    tick();
    EXPECT_EQ(stillShown(), -1);
    EXPECT_TRUE(fake::logStartingWith("movieShowStill").empty());
    EXPECT_EQ(fake::logStartingWith("movieMoveTo"),
              std::vector<std::string>{"movieMoveTo 0 " + std::to_string(1100 - backLeadFrames)});
    tickUntil([] { return show.currentFrame == holdSlot(4).frame; }, 1000);
    EXPECT_EQ(show.currentFrame, holdSlot(4).frame);
}

// Next before the player has landed: the still of a hold the show no longer
// heads for would mislead; the player's picture comes back at once.
TEST_F(HoldStillTest, MovingOnBeforeTheLandingHandsBackAtOnce) {
    fake::setStillReady(4, true);
    standOn(5);
    fake::tapUnseen(key::backspace);
    tick();
    ASSERT_EQ(stillShown(), 4);
    fake::tapUnseen(key::pageUp);
    tick();
    EXPECT_EQ(stillShown(), -1);
    EXPECT_EQ(show.activeHold, 5);
}

} // namespace
