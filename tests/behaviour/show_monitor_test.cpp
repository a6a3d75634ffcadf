// The show follows its monitor: gone, the display covers the primary (else the
// first) monitor; back, the display returns to it, each time at the shape of
// the monitor it covers. The movie, the hold and the music go on untouched, and
// the monitors are read only after a change.
#include <string>
#include <vector>

#include "platform/movie.h"
#include "shell/main_loop.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"
#include "venue/show_monitor.h"

namespace {
const Monitor left{"LEFT", 0, 0, 1024, 768, false};
const Monitor beamer{"BEAMER", 1024, 0, 1280, 720, true};
const Monitor side{"SIDE", 2304, 0, 1920, 1080, false};
const Monitor beamerFirst{"BEAMER", 0, 0, 1280, 720, true}; // alone, at the desktop's origin
// Under XWayland: a replugged output comes back under another XWAYLAND name.
const Monitor laptopXw{"XWAYLAND0", 0, 0, 1024, 768, true, "eDP-1"};
const Monitor hdmiXw{"XWAYLAND1", 1024, 0, 1280, 720, false, "HDMI-A-1"};
const Monitor hdmiXwAgain{"XWAYLAND2", 1024, 0, 1280, 720, false, "HDMI-A-1"};

std::string area(const Monitor& m) {
    return std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.width) + " " +
           std::to_string(m.height);
}

std::string displayArea() {
    const fake::DisplayRecord& d = fake::display();
    return std::to_string(d.areaX) + " " + std::to_string(d.areaY) + " " +
           std::to_string(d.areaWidth) + " " + std::to_string(d.areaHeight);
}

struct FollowCase {
    const char* name;
    const char* screen; // --screen
    std::vector<Monitor> start;
    Monitor chosen;               // covered at start-up
    std::vector<Monitor> without; // the chosen monitor gone
    Monitor fallback;             // covered meanwhile
    std::vector<Monitor> back;    // the chosen monitor made again, last in the list
};

// Where the chosen monitor is once it is back: the last of the list.
const Monitor& returned(const FollowCase& c) {
    return c.back.back();
}

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

// The show held at hold 0 with the music playing, on the monitor of c.screen.
class FollowTable : public ShowTest, public ::testing::WithParamInterface<FollowCase> {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        fake::setMonitors(GetParam().start);
        options.screen = GetParam().screen;
        chooseShowMonitor();
        tick(); // frame 0: the first cue's music starts
        fake::setMoviePlaying(mainMovie, holdSlot(0).frame - 20);
        tickUntil(
            [] {
                fake::advanceClock(10);
                return fake::movie(mainMovie).mode == fake::MovieMode::paused;
            },
            1000);
        heldFrame = fake::movieFrameNow(mainMovie);
        music = fake::soundsPlaying();
        fake::clearLog();
    }

    // Ticks every 10 ms until the display covers m; the ms that took, -1 after 2 s.
    int msUntilCovered(const Monitor& m) {
        for (int ms = 0; ms <= 2000; ms += 10) {
            if (displayArea() == area(m)) return ms;
            fake::advanceClock(10);
            tick();
        }
        return -1;
    }

    void expectHeldWithMusic() {
        EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
        EXPECT_EQ(fake::movieFrameNow(mainMovie), heldFrame);
        EXPECT_EQ(show.activeHold, 0);
        EXPECT_EQ(show.targetHold, 0);
        EXPECT_EQ(fake::soundsPlaying(), music);
        EXPECT_EQ(
            fake::logStartingWithAny({"moviePlay", "movieStop", "movieMoveTo", "movieLoad",
                                      "soundPlay", "soundStop", "displayClose", "displayOpen"}),
            std::vector<std::string>{});
    }

    // The display takes the shape of the monitor it now covers, and the main
    // movie stands on the 4:3 picture of the base size, centred in it.
    void expectShapeOf(const Monitor& m) {
        EXPECT_NEAR(double(show.screenWidth) / show.screenHeight, double(m.width) / m.height, 0.002)
            << m.name;
        EXPECT_EQ(show.pictureWidth, 1024);
        EXPECT_EQ(show.pictureHeight, 768);
        std::vector<std::string> placed = fake::logStartingWith("moviePlace 0 ");
        ASSERT_FALSE(placed.empty()) << m.name;
        EXPECT_EQ(placed.back(), "moviePlace 0 " + std::to_string(show.pictureX) + " " +
                                     std::to_string(show.pictureY) + " 1024 768");
    }

    int heldFrame = 0;
    std::vector<int> music;
};

TEST_P(FollowTable, GoesToTheFallbackAndComesBackWithinTheCheckInterval) {
    const FollowCase& c = GetParam();
    ASSERT_EQ(displayArea(), area(c.chosen));
    ASSERT_EQ(heldFrame, holdSlot(0).frame);
    ASSERT_FALSE(music.empty());

    fake::setMonitors(c.without);
    int away = msUntilCovered(c.fallback);
    EXPECT_GE(away, 0);
    EXPECT_LE(away, monitorCheckMs);
    expectShapeOf(c.fallback);
    fake::setMonitors(c.back);
    int back = msUntilCovered(returned(c));
    EXPECT_GE(back, 0);
    EXPECT_LE(back, monitorCheckMs);
    expectShapeOf(returned(c));
    EXPECT_EQ(fake::logStartingWith("displayMoveArea"),
              (std::vector<std::string>{"displayMoveArea " + area(c.fallback),
                                        "displayMoveArea " + area(returned(c))}));
    expectHeldWithMusic();
}

const FollowCase followCases[] = {
    {"ByNameToThePrimary", "LEFT", {left, beamer}, left, {beamer}, beamer, {beamer, left}},
    // Index 1 would name SIDE once BEAMER is gone, and LEFT once it is back last.
    {"ByIndexFollowsThatMonitorNotTheIndex",
     "1",
     {left, beamer, side},
     beamer,
     {left, side},
     left,
     {left, side, beamer}},
    {"DefaultPrimaryGoneToTheFirst",
     "",
     {side, beamer},
     beamer,
     {side, left},
     side,
     {side, beamer}},
    {"ComesBackElsewhereAtAnotherSize",
     "BEAMER",
     {left, beamer},
     beamer,
     {left},
     left,
     {beamerFirst}},
    {"ByWaylandNameBackUnderAnotherXwaylandName",
     "HDMI-A-1",
     {laptopXw, hdmiXw},
     hdmiXw,
     {laptopXw},
     laptopXw,
     {laptopXw, hdmiXwAgain}},
};

INSTANTIATE_TEST_SUITE_P(ShowMonitor, FollowTable, ::testing::ValuesIn(followCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ShowMonitorTest : public ShowTest {
  protected:
    // The show on BEAMER, the start-up's change of the monitors already seen.
    void SetUp() override {
        ShowTest::SetUp();
        fake::setMonitors({left, beamer});
        chooseShowMonitor();
        runTicks(monitorCheckMs + 10, 10);
        fake::clearLog();
    }

    void runTicks(int ms, int msPerTick) {
        for (int t = 0; t < ms; t += msPerTick) {
            fake::advanceClock(msPerTick);
            tick();
        }
    }
};

TEST_F(ShowMonitorTest, NothingIsReadOrMovedWhileTheMonitorsStayAsTheyAre) {
    int reads = fake::monitorReads();
    runTicks(5000, 1);
    EXPECT_EQ(fake::monitorReads(), reads);
    // A change that leaves the show's monitor as it is: one read, no move.
    fake::setMonitors({left, beamer, side});
    runTicks(1000, 1);
    EXPECT_EQ(fake::monitorReads(), reads + 1);
    EXPECT_EQ(fake::logStartingWith("displayMoveArea"), std::vector<std::string>{});
    EXPECT_EQ(displayArea(), area(beamer));
}

// Changes in every tick (a flickering cable) are looked at once per interval.
TEST_F(ShowMonitorTest, ChangesAreReadAtMostOncePerInterval) {
    int reads = fake::monitorReads();
    for (int ms = 0; ms < 1000; ++ms) {
        fake::setMonitors(ms % 2 ? std::vector<Monitor>{left, beamer} : std::vector<Monitor>{left});
        fake::advanceClock(1);
        tick();
    }
    EXPECT_LE(fake::monitorReads() - reads, 1000 / monitorCheckMs + 1);
    EXPECT_GE(fake::monitorReads() - reads, 1000 / monitorCheckMs - 1);
}

// No monitor left at all: the display stays where it was until one comes.
TEST_F(ShowMonitorTest, WithNoMonitorLeftTheDisplayStays) {
    fake::setMonitors({});
    runTicks(1000, 10);
    EXPECT_EQ(fake::logStartingWith("displayMoveArea"), std::vector<std::string>{});
    fake::setMonitors({left});
    runTicks(monitorCheckMs + 10, 10);
    EXPECT_EQ(fake::logStartingWith("displayMoveArea"),
              std::vector<std::string>{"displayMoveArea " + area(left)});
}

// Without monitors at start-up the display covers the whole first screen and
// is never moved, whatever monitors come later.
TEST_F(ShowMonitorTest, WithoutMonitorsAtStartUpNothingFollows) {
    fake::setMonitors({});
    chooseShowMonitor();
    fake::setMonitors({left, beamer});
    runTicks(2000, 10);
    EXPECT_EQ(fake::logStartingWith("displayMoveArea"), std::vector<std::string>{});
}

// The intro phase follows too: the monitor gone during the intro, the display
// moves before the intro ends.
TEST(ShowMonitorIntro, TheDisplayFollowsDuringTheIntro) {
    fake::reset();
    resetShowForTest();
    options.screen = "LEFT";
    answerWindows();
    fake::setMovieForm("intro.mpg", 25, 50);
    fake::setAutoAdvance(10);
    fake::setMonitors({left, beamer});
    fake::onExamination([](int examination) {
        if (examination == 20) fake::setMonitors({beamer});
    });
    EXPECT_EQ(runShowFor(300), loopEnded);
    int moved = fake::logIndexOf("displayMoveArea " + area(beamer));
    EXPECT_GT(moved, fake::logIndexOf("moviePlay 1"));
    EXPECT_LT(moved, fake::logIndexOf("movieStop 1"));
}
} // namespace
