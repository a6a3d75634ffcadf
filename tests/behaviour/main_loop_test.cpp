// The loops tell the platform where each tick begins, before anything of the
// tick reads the keyboard or queries a movie.
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "shell/main_loop.h"
#include "show/build_variant.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "tests/behaviour/show_fixture.h"
#include "venue/remote_control.h"
#include "venue/show_monitor.h"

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

namespace {
constexpr int holdFour = 4, holdFourFrame = 1100; // no music cue at that frame
constexpr int oneTick = 1000;                     // microseconds at 1,000 Hz
constexpr int idleWait = 1000000;                 // the longest wait with nothing due

// Paced at 1,000 Hz, the show standing on hold 4 after one tick there.
void standOnHoldFour() {
    options.tickRate = 1000;
    show.targetHold = holdFour;
    show.currentFrame = holdFourFrame;
    fake::setMoviePaused(mainMovie, holdFourFrame);
    tick();
}

// One pass of the paced main loop as runMainLoop makes it; the fake's wait
// moves the clock on by its whole time.
int pass() {
    tick();
    int wait = mainLoopWaitMicroseconds();
    loopWait(wait);
    return wait;
}

struct WaitCase {
    const char* name;
    std::function<void()> change; // made to the show standing on hold 4
    int wait;                     // microseconds
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class PacedWait : public ShowTest, public ::testing::WithParamInterface<WaitCase> {};

// Only what is due keeps the loop at its rate; a hold with nothing due
// waits for an event up to the soonest deadline.
TEST_P(PacedWait, IsTheTickOnlyWhileSomethingIsDue) {
    standOnHoldFour();
    GetParam().change();
    EXPECT_EQ(mainLoopWaitMicroseconds(), GetParam().wait);
}

const WaitCase waitCases[] = {
    {"NothingDue", [] {}, idleWait},
    {"Unpaced", [] { options.tickRate = 0; }, 0},
    {"At60HzNothingDue", [] { options.tickRate = 60; }, idleWait},
    {"At60HzAFade",
     [] {
         options.tickRate = 60;
         crossfade.fadeStage = FadeStage::running;
     },
     1000000 / 60},
    {"AFadeRuns", [] { crossfade.fadeStage = FadeStage::running; }, oneTick},
    {"TheOverlayShows", [] { show.overlayVisible = 1; }, oneTick},
    {"TheMovieRunsToTheNextHold",
     [] {
         show.targetHold = holdFour + 1;
         tick();
     },
     oneTick},
    {"TheMainMovieNotStarted",
     [] {
         show.mainStarted = 0;
         show.mainStartAt = clockDeadline(300);
     },
     oneTick},
    {"AConsoleAskedFor", [] { options.console = std::string(1, '1'); }, oneTick},
    {"ARemoteListens", [] { remoteControls.pageStarted = 1; }, oneTick},
    {"TheNextLookAtTheMonitors",
     [] {
         showMonitor.following = 1;
         showMonitor.checkAt = clockDeadline(180);
     },
     180000},
};

INSTANTIATE_TEST_SUITE_P(MainLoop, PacedWait, ::testing::ValuesIn(waitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standing on a hold, the loop waits a second at a time and changes nothing;
// a key brings the tick back at once and the movie runs to the next hold.
TEST_F(ShowTest, AtAHoldThePacedLoopWaitsUntilAKey) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build: the kiosk moves on by itself";
    standOnHoldFour();
    int before = fake::clock();
    fake::clearLog();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pass(), idleWait);
    EXPECT_EQ(fake::clock() - before, 10 * 1000);
    EXPECT_EQ(fake::logStartingWith("movieResume"), std::vector<std::string>{});
    fake::tapKeys({key::pageUp});
    int ticks = 0;
    while (pass() == idleWait && ticks < 3)
        ++ticks;
    EXPECT_LE(ticks, 2); // the key's press and its release
    EXPECT_EQ(show.targetHold, holdFour + 1);
    EXPECT_EQ(fake::logStartingWith("movieResume").size(), 1u);
    EXPECT_EQ(mainLoopWaitMicroseconds(), oneTick);
}

// A cue's fade keeps the loop at its rate until the fade completes; then it
// waits again.
TEST_F(ShowTest, AFadeKeepsThePacedLoopTickingUntilItCompletes) {
    standOnHoldFour();
    crossfade = Crossfade{.fadeStage = FadeStage::due,
                          .fadeInSound = musicCue(2).sound,
                          .fadeOutSound = 0,
                          .fadeTarget = 20,
                          .fadeLevel = 0};
    int ticks = 0;
    while (pass() == oneTick && ticks < 5000)
        ++ticks;
    EXPECT_GE(ticks, 1900); // the crossfade's 2 s at 1 ms a tick
    EXPECT_LE(ticks, 2100);
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
}

// Kiosk: the wait after a hold ends on its deadline, not a second later.
TEST_F(ShowTest, TheKioskAdvanceWakesThePacedLoopOnItsDeadline) {
    if (kBuild != Build::kiosk) GTEST_SKIP() << "kiosk build";
    options.tickRate = 1000;
    show.targetHold = holdFour;
    show.currentFrame = holdFourFrame;
    fake::setMoviePaused(mainMovie, holdFourFrame);
    int reachedAt = fake::clock();
    tick(); // reached: the 3.5 s wait starts
    std::vector<int> waits;
    while (show.targetHold == holdFour && waits.size() < 10)
        waits.push_back(pass());
    // Strictly past the deadline it is due, and the next tick moves on.
    EXPECT_EQ(waits, (std::vector<int>{idleWait, idleWait, idleWait, 501000, oneTick, oneTick}));
    EXPECT_EQ(fake::clock() - reachedAt, 3500 + 1 + 2);
}
} // namespace
