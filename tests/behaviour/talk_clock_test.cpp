// The clock of the talk: the countdown of its slot with pauses for questions
// and over time, across the ShowClock's wrap; the plan's ahead and behind at
// each hold; the slot's texts in the talk file and on the command line; P and
// G NUMBER Return on the show's keyboard.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"
#include "playback/presenter_keys.h"
#include "show/options.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "talk/talk_clock.h"
#include "talk/talk_file.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
constexpr int32_t minute = 60 * 1000;

// Steps of a talk: at `after` ms since the previous step, optionally P; then
// the run and remaining ms and the phase expected.
struct ClockStep {
    int32_t after;
    bool pause;
    int32_t run;
    int32_t remaining;
    TalkClockPhase phase;
};

struct ClockCase {
    const char* name;
    int32_t startAt; // ShowClock ms of the start
    int32_t slotMs;
    std::vector<ClockStep> steps;
};

const ClockCase clockCases[] = {
    {"counts down the slot",
     1000,
     20 * minute,
     {{0, false, 0, 20 * minute, TalkClockPhase::plenty},
      {15 * minute, false, 15 * minute, 5 * minute, TalkClockPhase::closing},
      {1, false, 15 * minute + 1, 5 * minute - 1, TalkClockPhase::closing},
      {4 * minute - 1, false, 19 * minute, minute, TalkClockPhase::lastOne}}},
    {"a pause stops it, P again resumes it",
     5000,
     10 * minute,
     {{2 * minute, true, 2 * minute, 8 * minute, TalkClockPhase::plenty},
      {7 * minute, false, 2 * minute, 8 * minute, TalkClockPhase::plenty},
      {minute, true, 2 * minute, 8 * minute, TalkClockPhase::plenty},
      {minute, false, 3 * minute, 7 * minute, TalkClockPhase::plenty},
      {minute, true, 4 * minute, 6 * minute, TalkClockPhase::plenty},
      {30000, true, 4 * minute, 6 * minute, TalkClockPhase::plenty},
      {minute, false, 5 * minute, 5 * minute, TalkClockPhase::closing}}},
    {"over time it counts on below zero, red",
     0,
     minute,
     {{minute, false, minute, 0, TalkClockPhase::lastOne},
      {90000, false, 150000, -90000, TalkClockPhase::lastOne}}},
    {"across the ShowClock's wrap",
     INT32_MAX - 30000,
     2 * minute,
     {{20000, false, 20000, 100000, TalkClockPhase::closing},
      {20000, true, 40000, 80000, TalkClockPhase::closing},
      {minute, false, 40000, 80000, TalkClockPhase::closing},
      {30000, true, 40000, 80000, TalkClockPhase::closing},
      {70000, false, 110000, 10000, TalkClockPhase::lastOne}}},
    {"without a slot there is no countdown",
     0,
     -1,
     {{0, false, 0, 0, TalkClockPhase::none}, {minute, true, minute, 0, TalkClockPhase::none}}},
};

class TalkClockCases : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TalkClockCases, RunAndRemainingAtEachStep) {
    const ClockCase& c = GetParam();
    TalkClock clock;
    EXPECT_EQ(talkClockRunMs(clock, c.startAt), 0); // not started
    talkClockTogglePause(clock, c.startAt);         // nothing before the start
    EXPECT_EQ(clock.paused, 0);
    talkClockStart(clock, c.startAt, c.slotMs);
    int32_t now = c.startAt;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const ClockStep& s = c.steps[i];
        now = int32_t(uint32_t(now) + uint32_t(s.after));
        if (s.pause) talkClockTogglePause(clock, now);
        EXPECT_EQ(talkClockRunMs(clock, now), s.run) << "step " << i;
        EXPECT_EQ(talkClockRemainingMs(clock, now), s.remaining) << "step " << i;
        EXPECT_EQ(talkClockPhase(clock, now), s.phase) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TalkClockCases, ::testing::ValuesIn(clockCases),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(TalkClockTexts, RemainingTimeRoundedUpAndOverTimeSigned) {
    struct Case {
        int32_t ms;
        const char* text;
    };
    for (Case c : {Case{20 * minute, "20:00"}, Case{299001, "5:00"}, Case{299000, "4:59"},
                   Case{1, "0:01"}, Case{0, "0:00"}, Case{-999, "0:00"}, Case{-1000, "-0:01"},
                   Case{-61000, "-1:01"}, Case{3723000, "1:02:03"}, Case{-3600000, "-1:00:00"}})
        EXPECT_EQ(talkClockText(c.ms), c.text) << c.ms;
}

TEST(TalkClockTexts, DurationsAndTimesOfDay) {
    struct Case {
        const char* text;
        int32_t duration; // -1: refused
        int32_t timeOfDay;
    };
    for (Case c :
         {Case{"20:00", 1200, 72000}, Case{"1:30:00", 5400, 5400}, Case{"0:45", 45, 2700},
          Case{"20m", 1200, -1},      Case{"90s", 90, -1},         Case{"1h30m", 5400, -1},
          Case{"1h", 3600, -1},       Case{"15:45", 945, 56700},   Case{"23:59:30", 86370, 86370},
          Case{"0:00", -1, 0},        Case{"24:00", 1440, -1},     Case{"20:60", -1, -1},
          Case{"m20", -1, -1},        Case{"20", -1, -1},          Case{"5m1h", -1, -1},
          Case{"", -1, -1},           Case{"1:2", -1, -1},         Case{"-5m", -1, -1},
          Case{"25h", -1, -1},        Case{"123:00:00", -1, -1}}) {
        int32_t seconds = -1;
        EXPECT_EQ(talkDurationSeconds(c.text, seconds), c.duration >= 0) << c.text;
        if (c.duration >= 0) {
            EXPECT_EQ(seconds, c.duration) << c.text;
        }
        seconds = -1;
        EXPECT_EQ(talkTimeOfDaySeconds(c.text, seconds), c.timeOfDay >= 0) << c.text;
        if (c.timeOfDay >= 0) {
            EXPECT_EQ(seconds, c.timeOfDay) << c.text;
        }
    }
}

TEST(TalkClockSlot, TheShorterOfDurationAndEndTime) {
    struct Case {
        int32_t duration, endsAt, now, slotMs;
    };
    for (Case c :
         {Case{1200, -1, 50000, 1200000}, Case{0, -1, 50000, -1}, Case{0, 56700, 55800, 900000},
          Case{1200, 56700, 55800, 900000}, Case{600, 56700, 55800, 600000},
          Case{0, 600, 86000, 1000000}, Case{0, 55800, 55800, 86400000}})
        EXPECT_EQ(talkSlotMs(c.duration, c.endsAt, c.now), c.slotMs)
            << c.duration << " " << c.endsAt << " " << c.now;
}

// Holds of 2, (none), 1.5 and 3 minutes: hold 0 is planned from 0:00 to 2:00,
// hold 1 at 2:00 for no time, hold 2 from 2:00 to 3:30, hold 3 from 3:30 to 6:30.
TEST(TalkPlan, AheadAndBehindAtEachHold) {
    const std::vector<double> minutes = {2, -1, 1.5, 3};
    struct Case {
        int hold;
        int32_t run, behind;
    };
    for (Case c : {Case{0, 0, 0}, Case{0, 2 * minute, 0}, Case{0, 2 * minute + 5000, 5000},
                   Case{1, minute, -minute}, Case{1, 2 * minute, 0}, Case{1, 3 * minute, minute},
                   Case{2, 3 * minute, 0}, Case{2, 4 * minute, 30000}, Case{3, 2 * minute, -90000},
                   Case{3, 5 * minute, 0}, Case{3, 7 * minute, 30000}, Case{4, 6 * minute, -30000},
                   Case{4, 8 * minute, 90000}}) {
        int32_t behind = 12345;
        ASSERT_TRUE(talkPlanBehindMs(minutes, c.hold, c.run, behind));
        EXPECT_EQ(behind, c.behind) << "hold " << c.hold << " at " << c.run;
    }
    int32_t behind = 0;
    EXPECT_FALSE(talkPlanBehindMs({-1, -1}, 1, minute, behind));
    EXPECT_FALSE(talkPlanBehindMs({}, 0, minute, behind));
    EXPECT_TRUE(talkPlanBehindMs({-1, 0}, 1, minute, behind)); // 0 minutes is a plan
    EXPECT_EQ(behind, minute);
}

const std::string clockHead = "title = \"Uhr\"\nmovie = \"Kurz.avi\"\nend_frame = 335\n"
                              "finale_from_frame = 280\n";

TEST(TalkClockFile, SlotAndMinutesReadPrintedAndRefused) {
    fake::reset();
    fake::addFile(talkFileName, clockHead + "duration = \"20:00\"\nends_at = \"15:45\"\n"
                                            "[[hold]]\nframe = 60\nminutes = 1.5\n"
                                            "[[hold]]\nframe = 130\nminutes = 2\n"
                                            "[[hold]]\nframe = 200\n");
    Talk t;
    std::string fault;
    ASSERT_TRUE(readTalkFile(talkFileName, t, fault)) << fault;
    EXPECT_EQ(t.durationSeconds, 1200);
    EXPECT_EQ(t.endsAtSeconds, 56700);
    ASSERT_EQ(t.holds.size(), 3u);
    EXPECT_EQ(t.holds[0].minutes, 1.5);
    EXPECT_EQ(t.holds[1].minutes, 2.0);
    EXPECT_LT(t.holds[2].minutes, 0);
    std::string printed = talkToml(t);
    EXPECT_NE(printed.find("duration = '20:00'\nends_at = '15:45'\n"), std::string::npos);
    EXPECT_NE(printed.find("minutes = 1.5\n"), std::string::npos);
    fake::addFile(talkFileName, printed);
    Talk back;
    ASSERT_TRUE(readTalkFile(talkFileName, back, fault)) << fault;
    EXPECT_EQ(back.durationSeconds, 1200);
    EXPECT_EQ(back.endsAtSeconds, 56700);
    EXPECT_EQ(talkToml(back), printed);

    struct Bad {
        std::string text;
        const char* fault;
    };
    for (const Bad& b :
         {Bad{"duration = 20\n", "talk.toml:5: 'duration' must be a duration like \"20:00\" or "
                                 "\"1:30:00\""},
          Bad{"ends_at = \"25:00\"\n",
              "talk.toml:5: 'ends_at' must be a time of day like \"15:45\""},
          Bad{"[[hold]]\nframe = 5\nminutes = \"2\"\n",
              "talk.toml:7: 'minutes' in [[hold]] must be a number of minutes, like 1.5"},
          Bad{"[[hold]]\nframe = 5\nminutes = -1.0\n",
              "talk.toml:7: 'minutes' in [[hold]] must lie from 0 to 1440 minutes"}}) {
        fake::addFile(talkFileName, clockHead + b.text);
        EXPECT_FALSE(readTalkFile(talkFileName, t, fault));
        EXPECT_EQ(fault, b.fault);
    }
}

TEST(TalkClockOption, DurationGivenOnTheCommandLineWinsOverTheFile) {
    std::vector<Setting> given;
    std::string error;
    const char* argv[] = {"presenter", "--duration", "25m"};
    ASSERT_TRUE(parseCommandLine(3, const_cast<char* const*>(argv), given, error)) << error;
    ShowOptions o;
    ASSERT_TRUE(applySettings(given, o, error)) << error;
    EXPECT_EQ(o.durationSeconds, 1500);
    given = {Setting{OptionId::duration, "soon"}};
    EXPECT_FALSE(applySettings(given, o, error));

    resetShowForTest();
    talk.durationSeconds = 600;
    talk.endsAtSeconds = -1;
    startTalkClock(100, 0);
    EXPECT_EQ(talkClock.slotMs, 600000);
    options.durationSeconds = 1500;
    startTalkClock(100, 0);
    EXPECT_EQ(talkClock.slotMs, 1500000);
    resetShowForTest();
}

class TalkClockKeys : public ShowTest {};

// The talk's clock starts with the main movie; P pauses and resumes it.
TEST_F(TalkClockKeys, PPausesTheRunningTalk) {
    talk.durationSeconds = 1200;
    show.mainStarted = 0;
    show.mainStartAt = fake::clock();
    fake::advanceClock(1);
    tick();
    ASSERT_EQ(talkClock.started, 1);
    int32_t began = talkClock.startAt;
    fake::setClock(began + 10000);
    fake::tapUnseen(key::p);
    tick();
    EXPECT_EQ(talkClock.paused, 1);
    int32_t run = talkClockRunMs(talkClock, fake::clock());
    fake::advanceClock(60000);
    EXPECT_EQ(talkClockRunMs(talkClock, fake::clock()), run);
    fake::tapUnseen(key::p);
    tick();
    EXPECT_EQ(talkClock.paused, 0);
    fake::advanceClock(1000);
    EXPECT_EQ(talkClockRemainingMs(talkClock, fake::clock()), 1200000 - run - 1000);
}

// G, a number and Return go to that hold through the remotes' hold jump, in
// the next tick; its digits and Return do nothing else.
TEST_F(TalkClockKeys, GNumberReturnGoesToThatHold) {
    struct Case {
        std::vector<int> keys;
        int target; // after the keys and one more tick
    };
    const int g = key::g, ret = key::enter, esc = key::escape;
    auto digit = [](int d) { return d == 0 ? key::digit0 : key::digit1 + d - 1; };
    for (const Case& c : {Case{{g, digit(1), digit(2), ret}, 12},
                          Case{{g, digit(2), digit(5), key::keypadEnter}, 25},
                          Case{{g, 80, 82, ret}, 20}, // keypad 2, 0
                          Case{{g, digit(0), digit(7), ret}, 7},
                          Case{{g, digit(9), digit(9), ret}, 0}, // no hold 99: nothing
                          Case{{g, digit(1), esc, digit(3)}, 3}, // dropped; 3 is hold 3
                          Case{{g, ret}, 0}, Case{{g, digit(1), g, digit(4), ret}, 4}}) {
        show.targetHold = 0;
        for (int code : c.keys) {
            fake::tapUnseen(code);
            presenterKeysStep();
        }
        presenterKeysStep();
        EXPECT_EQ(show.targetHold, c.target) << c.keys.size() << " keys, target " << c.target;
        EXPECT_EQ(show.holdEntry, -1);
    }
}
} // namespace

namespace {
// A jump back, from a remote or G, moves the movie before the hold as Back
// does; a jump forward to the next hold leaves the movie to play on, one over
// holds moves it straight to the target's frame.
TEST_F(TalkClockKeys, AJumpBackMovesTheMovieBeforeTheHold) {
    struct Case {
        int from, frame, to;
        std::vector<std::string> moves;
    };
    for (const Case& c :
         {Case{4, 1100, 2, {"movieMoveTo 0 938"}}, Case{4, 1100, 0, {"movieMoveTo 0 746"}},
          Case{2, 941, 9, {"movieMoveTo 0 1770"}}, Case{4, 1100, 5, {}}, Case{4, 1100, 4, {}}}) {
        show.targetHold = c.from;
        show.currentFrame = c.frame;
        fake::clearLog();
        inputInjectHoldJump(c.to);
        presenterKeysStep();
        EXPECT_EQ(show.targetHold, c.to);
        EXPECT_EQ(fake::logStartingWith("movieMoveTo"), c.moves) << c.from << " to " << c.to;
    }
}
} // namespace
