// The diagnostics overlay: its lines and the frame-rate counter.
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "platform/input.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "tests/behaviour/show_fixture.h"

namespace {
struct LineCase {
    const char* name;
    int currentFrame;
    int targetHold;
    const char* status;
    std::vector<std::string> lines; // "x y text"
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlayLines : public ShowTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(OverlayLines, FourLinesAtTheirPositions) {
    const LineCase& c = GetParam();
    fake::setClock(70000);
    show.overlayVisible = 1;
    show.currentFrame = c.currentFrame;
    show.targetHold = c.targetHold;
    show.movieStatusText = c.status;
    drawOverlay();
    EXPECT_EQ(fake::display().lastTexts, c.lines);
}

const LineCase lineCases[] = {
    {"Approaching",
     1150,
     5,
     "Status: 1150",
     {"10 10 FPS: 1", "10 25 Current Frame: 1150", "10 50 Haltepunkt: 5",
      "10 65 Movie Status: Status: 1150"}},
    {"NegativeValues",
     -3,
     -1,
     "Status: -1",
     {"10 10 FPS: 1", "10 25 Current Frame: -3", "10 50 Haltepunkt: -1",
      "10 65 Movie Status: Status: -1"}},
    {"EmptyStatusKeepsTheTrailingSpace",
     1202,
     101,
     "",
     {"10 10 FPS: 1", "10 25 Current Frame: 1202", "10 50 Haltepunkt: 101",
      "10 65 Movie Status: "}},
};

INSTANTIATE_TEST_SUITE_P(Overlay, OverlayLines, ::testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowTest, OverlayDrawsInThisOrder) {
    fake::setClock(70000);
    show.overlayVisible = 1;
    drawOverlay();
    EXPECT_EQ(fake::log(),
              (std::vector<std::string>{"displayBeginDraw", "displaySetDrawMode 0",
                                        "displaySetFont 0", "displaySetTextColor 255 255 255",
                                        "displaySetBackColor 0 0 0", "displayDrawText 10 10 FPS: 1",
                                        "displayDrawText 10 25 Current Frame: 0",
                                        "displayDrawText 10 50 Haltepunkt: 0",
                                        "displayDrawText 10 65 Movie Status: ", "displayEndDraw"}));
}

TEST_F(ShowTest, OverlayOffDrawsNothingAndCountsNothing) {
    for (int visible : {0, 2, -1}) {
        show.overlayVisible = visible;
        drawOverlay();
    }
    EXPECT_TRUE(fake::log().empty());
    EXPECT_EQ(frameRateCounter.frameCount, 0);
    EXPECT_EQ(frameRateCounter.lastRate, 0);
}

TEST_F(ShowTest, NoDrawingSurfaceNoLinesAndNoCount) {
    fake::failures().displayBeginDraw = true;
    show.overlayVisible = 1;
    drawOverlay();
    EXPECT_EQ(fake::log(), std::vector<std::string>{"displayBeginDraw"});
    EXPECT_EQ(frameRateCounter.frameCount, 0);
}

// The window starts at 0 and the clock counts from system start, so the first
// call publishes 1 at once; later windows publish every call, unscaled.
TEST_F(ShowTest, CounterPublishesPerWindowOfAtLeast1000Ms) {
    struct Call {
        int clock;
        int returned;
    };
    const Call calls[] = {
        {50000, 1}, // first call: publishes itself
        {50400, 1}, {50999, 1},
        {51000, 3}, // closes the window: 3 calls in it
        {51300, 3}, {51600, 3},
        {52800, 3}, // a window stretched to 1800 ms by a slow tick: its 3 calls, unscaled
    };
    for (const Call& call : calls) {
        fake::setClock(call.clock);
        EXPECT_EQ(countFrame(), call.returned) << call.clock;
    }
    EXPECT_EQ(frameRateCounter.windowStart, 52800);
    EXPECT_EQ(frameRateCounter.frameCount, 0);
}

TEST_F(ShowTest, CounterWindowAcrossTheClockWrap) {
    frameRateCounter = FrameRateCounter{0, 2147483000, 0, 1};
    fake::setClock(2147483000);
    fake::advanceClock(999);
    EXPECT_EQ(countFrame(), 0);
    fake::advanceClock(1); // wraps to negative
    EXPECT_EQ(countFrame(), 2);
}

// In a tick the overlay shows this tick's unclamped targetHold and the status
// the previous hold step left.
TEST_F(ShowTest, TickShowsTheUnclampedTargetAndThePreviousStatus) {
    fake::setClock(70000);
    show.overlayVisible = 1;
    show.targetHold = 100;
    tick();
    fake::tapKeys({key::right});
    tick();
    tick();
    EXPECT_EQ(fake::display().lastTexts[2], "10 50 Haltepunkt: 101");
    EXPECT_EQ(show.targetHold, 100);

    show.targetHold = 5;
    show.currentFrame = 1100;
    fake::setMoviePaused(mainMovie, 1100);
    tick(); // resumes: its status is shown in the next tick
    EXPECT_EQ(fake::display().lastTexts[3], "10 65 Movie Status: ");
    tick();
    EXPECT_EQ(fake::display().lastTexts[3], "10 65 Movie Status: Status: -1");
}
} // namespace
