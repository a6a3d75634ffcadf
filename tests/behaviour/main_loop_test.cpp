// The loops tell the platform where each tick begins, before anything of the
// tick reads the keyboard or queries a movie.
#include <vector>

#include "platform/loop.h"
#include "shell/main_loop.h"
#include "tests/behaviour/show_fixture.h"

namespace {
// loopTicksBegun as each keyboard examination saw it.
std::vector<uint32_t> ticksAtExaminations;

void recordTicksAtExaminations() {
    ticksAtExaminations.clear();
    fake::onExamination([](int) { ticksAtExaminations.push_back(loopTicksBegun()); });
}
} // namespace

TEST_F(ShowTest, EachMainLoopTickIsAnnouncedOnceBeforeItsKeys) {
    recordTicksAtExaminations();
    tick();
    tick();
    tick();
    EXPECT_EQ(ticksAtExaminations, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(loopTicksBegun(), 3u);
}

// The intro's passes query the intro movie: each is a tick of its own.
TEST_F(ShowTest, EachIntroPassIsAnnouncedOnceBeforeItsKeys) {
    recordTicksAtExaminations();
    fake::setExaminationLimit(4);
    EXPECT_EQ(runToExit(runIntro), loopEnded);
    EXPECT_EQ(ticksAtExaminations, (std::vector<uint32_t>{1, 2, 3, 4}));
}
