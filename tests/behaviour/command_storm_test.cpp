// A desk's storm of commands: seeded random sequences of Next, Back, jumps to
// a hold, Black, Quiet and Normal, several in one tick or some milliseconds
// apart, then a jump to hold 2. Every sequence ends with the movie paused on
// hold 2's frame, the controller holding it there and the picture not black.
#include <random>

#include "platform/input.h"
#include "playback/presenter_keys.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "tests/behaviour/show_fixture.h"
#include "venue/remote_control.h"

namespace {
constexpr int commandsPerStorm = 150;
constexpr int finalHold = 2;
constexpr int maxGapTicks = 20; // one millisecond a tick: 0 to 20 ms apart
constexpr int settleTickLimit = 20000;

RemoteCommand randomCommand(std::mt19937& random) {
    constexpr RemoteKind kinds[] = {RemoteKind::next,  RemoteKind::back,  RemoteKind::hold,
                                    RemoteKind::black, RemoteKind::quiet, RemoteKind::normal};
    RemoteKind kind = kinds[std::uniform_int_distribution<int>(0, 5)(random)];
    int hold = kind == RemoteKind::hold ? std::uniform_int_distribution<int>(0, 12)(random) : 0;
    return {kind, hold};
}

bool standingOnFinalHold() {
    const fake::MovieRecord& movie = fake::movie(mainMovie);
    return movie.mode == fake::MovieMode::paused && !movie.movedWhilePaused &&
           fake::movieFrameNow(mainMovie) == holdSlot(finalHold).frame;
}

class CommandStorm : public ShowTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(CommandStorm, EndsExactlyOnTheHoldLastAskedFor) {
    options.oscPort = 9000;
    startRemoteControls();
    show.mainStarted = 1;
    fake::setMoviePaused(mainMovie, holdSlot(0).frame);
    show.currentFrame = holdSlot(0).frame;
    fake::setAutoAdvance(1); // 40 ticks a frame: the controller sees every frame
    std::mt19937 random(GetParam());
    for (int i = 0; i < commandsPerStorm; ++i) {
        fake::oscSend(randomCommand(random));
        for (int gap = std::uniform_int_distribution<int>(0, maxGapTicks)(random); gap > 0; --gap)
            tick();
    }
    fake::oscSend({RemoteKind::hold, finalHold});
    tick(); // the network's step takes it at the end of the tick
    ASSERT_LT(tickUntil(standingOnFinalHold, settleTickLimit), settleTickLimit)
        << "the movie stands at " << fake::movieFrameNow(mainMovie) << ", the show takes "
        << show.currentFrame << " for current";
    tick(); // the controller has seen the movie stand
    EXPECT_TRUE(standingOnFinalHold());
    EXPECT_EQ(show.targetHold, finalHold);
    EXPECT_EQ(show.currentFrame, holdSlot(finalHold).frame);
    EXPECT_EQ(show.screenBlack, 0);
    EXPECT_FALSE(fake::display().black);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandStorm,
                         ::testing::Values(1u, 2u, 3u, 37u, 150u, 2024u, 4242u, 65537u, 99991u,
                                           123456u));
} // namespace
