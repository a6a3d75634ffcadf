// The console's overview of every hold: Tab opens it, the arrows choose, Return
// enters the show at the hold chosen through the remotes' hold jump, Escape
// closes it; while it is open those keys reach neither Next nor the way out.
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_overview.h"
#include "platform/console.h"
#include "platform/input.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "tests/behaviour/show_fixture.h"

namespace {
const std::vector<Monitor> twoMonitors = {{"LEFT", 0, 0, 1024, 768, false},
                                          {"BEAMER", 1024, 0, 1280, 720, true}};
constexpr const char* overviewLine =
    "All holds: the arrows choose, Return goes there, Escape closes";

int holdCount() {
    int count = 0;
    while (holdSlot(count).active == 1)
        ++count;
    return count;
}

bool overviewShown() {
    for (const std::string& t : fake::console().lastTexts)
        if (t.find(overviewLine) != std::string::npos) return true;
    return false;
}

// Pressed in one tick, let go in the next, as a person types.
void press(int code) {
    fake::tapKeys({code});
    tick();
    tick();
}

class ConsoleOverview : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        fake::setMonitors(twoMonitors);
        options.console = "LEFT";
        chooseConsoleMonitor();
        openConsoleWhenDue();
        show.targetHold = 3;
        show.currentFrame = holdSlot(3).frame;
        fake::setMoviePaused(mainMovie, show.currentFrame);
        tick();
        fake::clearLog();
    }
};

// Steps of the arrows from hold 3, each with the hold chosen after it.
struct ChoiceCase {
    const char* name;
    std::vector<int> keys;
    int chosen; // -1: by the grid's columns, 3 + one row
};

TEST_F(ConsoleOverview, TheArrowsChooseAndReturnJumpsThere) {
    const int columns = overviewGrid(holdCount(), consoleWidth, consoleCanvasHeight()).columns;
    const int last = holdCount() - 1; // past the end frame: the jump goes two before it
    std::vector<int> farRight(size_t(holdCount()) + 5, key::right);
    farRight.insert(farRight.end(), {key::left, key::left});
    const std::vector<ChoiceCase> cases = {
        {"right twice", {key::right, key::right}, 5},
        {"left, not Next", {key::left}, 2},
        {"down a row", {key::down}, 3 + columns},
        {"up past the first row stays", {key::up}, 3},
        {"down a row and back left", {key::down, key::left}, 2 + columns},
        {"far right stops at the last hold; two back from there", farRight, last - 2}};
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press(key::tab);
        ASSERT_TRUE(overviewShown());
        EXPECT_EQ(presenterConsole.overviewChoice, 3) << "it opens at the current hold";
        for (int code : c.keys)
            press(code);
        EXPECT_EQ(presenterConsole.overviewChoice, c.chosen);
        EXPECT_EQ(show.targetHold, 3) << "the arrows are the overview's, not Next";
        press(key::enter);
        EXPECT_EQ(fake::logStartingWith("inputInjectHoldJump"),
                  std::vector<std::string>{"inputInjectHoldJump " + std::to_string(c.chosen)});
        tick();
        EXPECT_EQ(show.targetHold, c.chosen);
        EXPECT_EQ(presenterConsole.overviewOpen, 0);
        EXPECT_FALSE(overviewShown());
    }
}

TEST_F(ConsoleOverview, EscapeAndTabCloseItAndTheShowGoesOn) {
    for (int closing : {key::escape, key::tab}) {
        SetUp();
        press(key::tab);
        ASSERT_TRUE(overviewShown());
        press(key::right);
        EXPECT_EQ(runToExit([closing] { press(closing); }), -1) << "the show did not end";
        EXPECT_FALSE(overviewShown());
        EXPECT_EQ(show.targetHold, 3);
        EXPECT_TRUE(fake::logStartingWith("inputInjectHoldJump").empty());
        press(key::right); // Next again
        EXPECT_EQ(show.targetHold, 4);
    }
}

// Each hold is a tile with its still once ready and its number and label; the
// chosen one framed; a still that comes in is drawn at once.
TEST_F(ConsoleOverview, EveryHoldATileWithItsStillAndLabel) {
    press(key::tab);
    OverviewGrid grid = overviewGrid(holdCount(), consoleWidth, consoleCanvasHeight());
    for (int hold : {0, 3, holdCount() - 1}) {
        bool found = false;
        for (const std::string& t : fake::console().lastTexts)
            found |= t.find(" " + std::to_string(hold) + " " + holdSlot(hold).label.substr(0, 3)) !=
                     std::string::npos;
        EXPECT_TRUE(found) << hold;
    }
    EXPECT_TRUE(fake::console().lastStills.empty());
    fake::setStillReady(7, true);
    tick();
    int x = grid.x + (7 % grid.columns) * (grid.tileWidth + 8);
    int y = grid.y + (7 / grid.columns) * (grid.tileHeight + 8);
    EXPECT_EQ(fake::console().lastStills,
              std::vector<std::string>{"7 " + std::to_string(x) + " " + std::to_string(y) + " " +
                                       std::to_string(grid.tileWidth) + " " +
                                       std::to_string(grid.tileHeight - 30)});
}

// Without a console Tab does nothing, and the show's keys are as ever.
TEST_F(ShowTest, WithoutAConsoleTabIsNoKey) {
    show.targetHold = 3;
    press(key::tab);
    EXPECT_EQ(presenterConsole.overviewOpen, 0);
    press(key::right);
    EXPECT_EQ(show.targetHold, 4);
}

// The grid fits its canvas, every hold with a tile, at each shape a console has.
TEST(OverviewGridTest, FitsEveryCanvasAndHoldsEveryHold) {
    for (int holds : {1, 5, 26, 100})
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1280, 800}, std::pair{1024, 768}}) {
            OverviewGrid g = overviewGrid(holds, w, h);
            EXPECT_GE(g.columns * g.rows, holds);
            EXPECT_LT((g.columns - 1) * g.rows, holds) << "no empty column";
            EXPECT_GE(g.x, 0);
            EXPECT_LE(g.x + g.columns * g.tileWidth + (g.columns - 1) * 8, w);
            EXPECT_LE(g.y + g.rows * g.tileHeight + (g.rows - 1) * 8, h);
            EXPECT_GT(g.tileWidth, 0) << holds << " holds on " << w << "x" << h;
        }
}
} // namespace

namespace {
// Canvas points: the middle of hold i's box in the strip (20 pixels in from
// either side, 8 to 48 above the canvas' foot) and of its tile in the overview (8 apart).
int stripX(int hold) {
    int boxWidth = (consoleWidth - 40) / holdCount();
    return 20 + hold * boxWidth + boxWidth / 2;
}
int stripMiddleY() {
    return consoleCanvasHeight() - 28;
}

void clickTile(int hold) {
    OverviewGrid grid = overviewGrid(holdCount(), consoleWidth, consoleCanvasHeight());
    fake::clickConsole(grid.x + (hold % grid.columns) * (grid.tileWidth + 8) + grid.tileWidth / 2,
                       grid.y + (hold / grid.columns) * (grid.tileHeight + 8) + 10);
    tick();
}

// A click on the strip opens the overview on the hold clicked, not on the
// current one; a click on a tile goes there as Return does; clicks elsewhere
// do nothing.
TEST_F(ConsoleOverview, AClickOnTheStripOpensItAndOnATileGoesThere) {
    fake::clickConsole(stripX(7), 40); // over the pictures, not the strip
    tick();
    EXPECT_FALSE(overviewShown());
    fake::clickConsole(stripX(7), stripMiddleY());
    tick();
    tick();
    ASSERT_TRUE(overviewShown());
    EXPECT_EQ(presenterConsole.overviewChoice, 7);
    EXPECT_EQ(show.targetHold, 3);
    OverviewGrid grid = overviewGrid(holdCount(), consoleWidth, consoleCanvasHeight());
    fake::clickConsole(grid.x + grid.tileWidth + 4, grid.y + 10); // the gap after tile 0
    tick();
    EXPECT_TRUE(overviewShown());
    EXPECT_TRUE(fake::logStartingWith("inputInjectHoldJump").empty());
    clickTile(5);
    EXPECT_EQ(fake::logStartingWith("inputInjectHoldJump"),
              std::vector<std::string>{"inputInjectHoldJump 5"});
    tick();
    EXPECT_EQ(show.targetHold, 5);
    EXPECT_FALSE(overviewShown());
}
} // namespace
