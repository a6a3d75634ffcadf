// Every timed wait of the show with ShowClock started just before its wrap
// (from INT32_MAX to INT32_MIN) and while it is negative: each wait lasts as
// long as it does with a clock near 0. Also run under UBSan, which fails on a
// signed overflow in any of these sums.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "finale/finale.h"
#include "overlay/overlay.h"
#include "platform/clock.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "playback/show_end.h"
#include "shell/launcher.h"
#include "show/build_variant.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
constexpr int nearZero = 1000;
const int startPoints[] = {INT_MAX - 3600, INT_MAX - 2000, INT_MAX - 100,
                           INT_MAX - 30,   INT_MIN + 10,   -1};

std::string startName(const ::testing::TestParamInfo<int>& info) {
    if (info.param < 0) return "Minus" + std::to_string(-int64_t(info.param));
    return "Plus" + std::to_string(info.param);
}

// Kiosk: hold 3 reached from frame 1010, ticks 10 ms apart. Returns the ms
// from the tick that reached the hold to the tick that raised targetHold, or
// -1 when the show never moved on.
int kioskHoldMs(int start) {
    prepareShow();
    fake::setAutoAdvance(10);
    fake::setClock(start);
    show.targetHold = 3;
    show.currentFrame = 1010;
    fake::setMoviePlaying(mainMovie, 1010);
    tickUntil([] { return show.holdReached == 1; }, 10000);
    int reachedAt = fake::clock();
    tickUntil([] { return show.targetHold == 4; }, 10000);
    if (show.targetHold != 4) return -1;
    return clockSince(fake::clock(), reachedAt);
}

// The launcher with the preload running and a window event every 10 ms:
// the clock readings at which the bar took a step.
std::vector<int> barStepClocks(int start) {
    fake::reset();
    resetShowForTest();
    fake::holdThreads(true);
    fake::setClock(start);
    static std::vector<int> clocks;
    static int lastValue;
    clocks.clear();
    lastValue = 0;
    fake::onWindowWait([](int wait) {
        int value = fake::controlValueOf(2);
        if (value != lastValue) clocks.push_back(fake::clock());
        lastValue = value;
        fake::advanceClock(10);
        fake::queueWindowEvent(wait == 60 ? WindowEvent{WindowEventKind::control, 0, 0}
                                          : WindowEvent{WindowEventKind::other, 0, 0});
    });
    runLauncher();
    return clocks;
}

// Overlay counter called every 10 ms for 1600 ms: the rate shown at the end.
int rateShownAfter1600Ms(int start) {
    resetShowForTest();
    fake::setClock(start);
    int shown = 0;
    for (int call = 0; call <= 160; ++call) {
        shown = countFrame();
        fake::advanceClock(10);
    }
    return shown;
}

// Ticks 1 ms apart from the end of the intro until the main movie is started.
int startGapTicks(int start) {
    prepareShow();
    fake::setAutoAdvance(1);
    fake::setClock(start);
    show.mainStarted = 0;
    show.mainStartAt = clockDeadline(2300);
    show.targetHold = 100; // Idle: the ticks leave the movie alone
    return tickUntil([] { return fake::movie(mainMovie).mode == fake::MovieMode::playing; }, 10000);
}

// The finale with passes 10 ms apart: the pass in which the volumes went to
// 100, the first pass of the fade-out and the number of passes in all.
struct FinaleTiming {
    int volumeUpPass = 0;
    int fadePass = 0;
    int passes = 0;
    bool operator==(const FinaleTiming&) const = default;
};

FinaleTiming finaleTiming(int start) {
    fake::reset();
    resetShowForTest();
    soundInit();
    soundLoad(4, "GFX\\ende.ogg");
    soundSetVolume(4, 60);
    fake::setAutoAdvance(10);
    fake::setClock(start);
    static FinaleTiming timing;
    timing = FinaleTiming{};
    // An examination sees what the passes before it left.
    fake::onExamination([](int examination) {
        if (timing.volumeUpPass == 0 && fake::sound(4).volume == 100)
            timing.volumeUpPass = examination - 1;
        if (timing.fadePass == 0 && finale.level < 100) timing.fadePass = examination - 1;
    });
    runExplosion(finaleDurationMs);
    timing.passes = fake::keyboardExaminations();
    return timing;
}

class ClockWrap : public ::testing::TestWithParam<int> {};

TEST_P(ClockWrap, KioskHoldWaitsMoreThan3500MsAndMovesOn) {
    if (kBuild != Build::kiosk) GTEST_SKIP() << "kiosk build";
    int held = kioskHoldMs(GetParam());
    EXPECT_GT(held, 3500);
    EXPECT_EQ(held, kioskHoldMs(nearZero));
}

// Strictly more than 90 ms between steps: with events 10 ms apart, 100 ms.
TEST_P(ClockWrap, LauncherBarStepsAtFirstChanceThenEvery100Ms) {
    std::vector<int> clocks = barStepClocks(GetParam());
    ASSERT_EQ(clocks.size(), 6u);
    EXPECT_EQ(clockSince(clocks[0], GetParam()), 10);
    for (size_t i = 1; i < clocks.size(); ++i)
        EXPECT_EQ(clockSince(clocks[i], clocks[i - 1]), 100) << i;
}

TEST_P(ClockWrap, OverlayRatePublishedByTheSecondWindow) {
    EXPECT_EQ(rateShownAfter1600Ms(GetParam()), 100);
}

TEST_P(ClockWrap, MainMovieStartsAfterTheSameGap) {
    int ticks = startGapTicks(GetParam());
    EXPECT_EQ(ticks, startGapTicks(nearZero));
    EXPECT_EQ(ticks, 2302); // the first tick strictly past 2300 ms, ticks 1 ms apart
}

TEST_P(ClockWrap, FinaleFadesAndEndsAsWithAClockNearZero) {
    FinaleTiming wrapped = finaleTiming(GetParam());
    FinaleTiming reference = finaleTiming(nearZero);
    EXPECT_EQ(wrapped, reference);
    EXPECT_EQ(reference.fadePass - reference.volumeUpPass, 10); // 100 ms before the end
    EXPECT_EQ(reference.passes - reference.fadePass, 200 - 1);  // 200 fade passes in all
}

INSTANTIATE_TEST_SUITE_P(StartPoints, ClockWrap, ::testing::ValuesIn(startPoints), startName);
} // namespace
