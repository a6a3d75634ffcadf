// Rehearsals remembered: a run of a talk file's talk leaves one record of each
// hold the show stood at, when it was reached and how long it stood there (the
// clock's pauses told apart), also when a stop signal ends it mid-hold; a full
// disk leaves no half record; --rehearsals sets the last runs side by side in
// a table that fits 80 columns.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/input.h"
#include "rehearsals/rehearsal.h"
#include "rehearsals/rehearsal_table.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "show/utf8_chars.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"

namespace {
constexpr int tickMs = 10; // the fake clock moves this much at each tick's keyboard examination
constexpr int32_t startAt = 5000;
constexpr const char* utc = "2027-01-03 14:05:33 UTC";
constexpr const char* title = "Der Vortrag/2: ..";
const std::string folder = "/home/fake/.local/state/velandor/rehearsals/Der Vortrag_2: ..";
const std::string record = folder + "/2027-01-03_14-05-33.toml";

// One thing the speaker does, then how long the show is left alone after it.
enum class Act { none, next, back, pause, jump, stop, escape };
struct Step {
    Act act;
    int jumpTo; // Act::jump: the hold
    int stands; // the hold the show then stands at; -1: it stands at none
    int32_t waitMs;
};

struct Play {
    const char* name;
    std::vector<Step> steps; // the last one ends the show (stop or escape)
    bool stopped;
};

const Play plays[] = {
    {"reached and shown",
     {{Act::none, 0, 0, 4000},
      {Act::next, 0, 1, 2500},
      {Act::next, 0, 2, 1200},
      {Act::escape, 0, -1, 0}},
     false},
    {"a pause inside a hold is told apart",
     {{Act::none, 0, 0, 1000},
      {Act::pause, 0, 0, 3000},
      {Act::pause, 0, 0, 500},
      {Act::next, 0, 1, 700},
      {Act::escape, 0, -1, 0}},
     false},
    {"a hold stood at twice, a jump over holds not reached",
     {{Act::none, 0, 0, 300},
      {Act::next, 0, 1, 600},
      {Act::back, 0, 0, 800},
      {Act::jump, 5, 5, 900},
      {Act::escape, 0, -1, 0}},
     false},
    {"a stop signal mid-hold ends the stay at the stop",
     {{Act::none, 0, 0, 1500}, {Act::next, 0, 1, 2200}, {Act::stop, 0, -1, 0}},
     true},
};

bool standsAt(int hold) {
    const fake::MovieRecord& m = fake::movie(mainMovie);
    return m.mode == fake::MovieMode::paused &&
           fake::movieFrameNow(mainMovie) == holdSlot(hold).frame;
}

void act(const Step& s) {
    if (s.act == Act::next) fake::tapUnseen(key::right);
    if (s.act == Act::back) fake::tapUnseen(key::backspace);
    if (s.act == Act::pause) fake::tapUnseen(key::p);
    if (s.act == Act::jump) inputInjectHoldJump(s.jumpTo);
    if (s.act == Act::escape) fake::tapUnseen(key::escape);
    if (s.act == Act::stop) fake::requestStop(130);
}

class RehearsalRecord : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        talk.source = "talk.toml";
        talk.title = title;
        fake::setUtcText(utc);
        fake::setClock(startAt - 1);
        show.mainStarted = 0;
        show.mainStartAt = startAt - 1; // started in the first tick, at startAt
        fake::setAutoAdvance(tickMs);
    }
};

// What the test saw: the stays, each from the tick the player stood paused on
// the hold to the tick the key that left it was taken.
struct Seen {
    std::vector<RehearsalVisit> stays;
    int32_t pausedFrom = -1;
    int32_t began = -1; // the clock at which the player started the talk's movie
    int exitCode = -1;
};

void closeStay(Seen& seen, int32_t at) {
    if (seen.stays.empty() || seen.stays.back().shownMs >= 0) return;
    seen.stays.back().shownMs = at - (seen.stays.back().reachedMs + seen.began);
}

Seen play(const Play& p) {
    Seen seen;
    tickUntil([] { return fake::movie(mainMovie).mode == fake::MovieMode::playing; }, 10);
    seen.began = fake::movie(mainMovie).anchorClock;
    for (const Step& s : p.steps) {
        act(s);
        bool ends = s.act == Act::escape || s.act == Act::stop;
        if (s.act == Act::pause && seen.pausedFrom >= 0) {
            int32_t from = seen.pausedFrom;
            tick();
            seen.stays.back().pausedMs += fake::clock() - from;
            seen.pausedFrom = -1;
        } else if (s.act == Act::pause) {
            tick();
            seen.pausedFrom = fake::clock();
        } else if (ends) {
            seen.exitCode = runToExit([] { tick(); });
            closeStay(seen, fake::clock());
            return seen;
        } else {
            if (s.act != Act::none) {
                tick(); // the key is taken: the stay before it ends here
                closeStay(seen, fake::clock());
            }
            if (s.stands < 0) continue; // on its way to no hold: the show runs out
            // Reached in the tick the player's frame comes to the hold's.
            int frame = holdSlot(s.stands).frame;
            tickUntil([&] { return fake::movieFrameNow(mainMovie) >= frame; }, 100000);
            int32_t reached = fake::clock();
            tickUntil([&] { return standsAt(s.stands); }, 10);
            EXPECT_TRUE(standsAt(s.stands)) << "hold " << s.stands;
            seen.stays.push_back(
                RehearsalVisit{s.stands, holdSlot(s.stands).label, reached - seen.began, -1, 0});
        }
        tickUntil([&, until = fake::clock() + s.waitMs] { return fake::clock() >= until; },
                  s.waitMs);
    }
    return seen;
}

TEST_F(RehearsalRecord, EachStayWithItsReachAndItsTimeShown) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build: rehearsals are the speaker's";
    for (const Play& p : plays) {
        SCOPED_TRACE(p.name);
        SetUp();
        Seen seen = play(p);
        EXPECT_EQ(seen.exitCode, p.stopped ? 130 : 0);
        std::string text;
        ASSERT_TRUE(fileReadText(record, text, 1 << 20));
        RehearsalRun run;
        ASSERT_TRUE(readRehearsalRecord(text, run)) << text;
        EXPECT_EQ(run.started, utc);
        EXPECT_EQ(run.stopped, p.stopped);
        EXPECT_NE(text.find("title = \"Der Vortrag/2: ..\""), std::string::npos) << text;
        ASSERT_EQ(run.visits.size(), seen.stays.size()) << text;
        for (size_t i = 0; i < seen.stays.size(); ++i) {
            const RehearsalVisit &got = run.visits[i], &want = seen.stays[i];
            EXPECT_EQ(got.hold, want.hold) << i;
            EXPECT_EQ(got.label, want.label) << i;
            EXPECT_NEAR(got.reachedMs, want.reachedMs, tickMs) << i;
            EXPECT_NEAR(got.shownMs, want.shownMs, tickMs) << i;
            EXPECT_NEAR(got.pausedMs, want.pausedMs, tickMs) << i;
        }
    }
}

// The talk is over as the finale begins: the record is written before it runs.
TEST_F(RehearsalRecord, WrittenAsTheFinaleBegins) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build: the kiosk starts again";
    const int last = talk.zeroKeyHold;
    play({"", {{Act::jump, last, last, 500}, {Act::next, 0, -1, 0}}, false});
    EXPECT_EQ(runToExit([] {
                  for (;;)
                      tick();
              }),
              0);
    int written = fake::logIndexOf("fileReplaceText " + record);
    ASSERT_GE(written, 0);
    EXPECT_LT(written, fake::logIndexOf("serviceStatus finale")) << "the finale's status";
}

TEST_F(RehearsalRecord, TwoRunsInOneSecondAreTwoRecords) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build: rehearsals are the speaker's";
    fake::addFile(record, "an earlier run");
    play({"", {{Act::none, 0, 0, 100}, {Act::escape, 0, -1, 0}}, false});
    std::string text;
    ASSERT_TRUE(fileReadText(folder + "/2027-01-03_14-05-33_2.toml", text, 1 << 20));
    RehearsalRun run;
    ASSERT_TRUE(readRehearsalRecord(text, run));
    EXPECT_EQ(run.visits.size(), 1u);
}

// A record that cannot be written (a full disk) leaves nothing behind and says why, once.
TEST_F(RehearsalRecord, AFailedWriteLeavesNothingAndIsToldInOneLine) {
    if (kBuild != Build::presenter) GTEST_SKIP() << "presenter build: rehearsals are the speaker's";
    fake::failures().replaces.insert(record);
    testing::internal::CaptureStderr();
    play({"", {{Act::none, 0, 0, 100}, {Act::escape, 0, -1, 0}}, false});
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fake::fileExistsNow(record));
    EXPECT_EQ(said, "rehearsal record: cannot write " + record + ": Read-only file system\n");
}

// The kiosk, and the built-in talk, remember no rehearsal.
TEST_F(RehearsalRecord, NoRecordForTheKioskOrTheBuiltInTalk) {
    if (kBuild == Build::presenter) talk.source.clear();
    Seen seen = play({"", {{Act::none, 0, 0, 100}, {Act::escape, 0, -1, 0}}, false});
    EXPECT_EQ(seen.exitCode, 0);
    std::vector<std::string> names;
    EXPECT_FALSE(fileListFolder(folder, names));
    EXPECT_TRUE(fake::logStartingWith("fileReplaceText").empty());
}

TEST(RehearsalNames, TheTitleIsOneSafeFileName) {
    struct Case {
        std::string title, name;
    };
    for (const Case& c :
         {Case{"Mein Vortrag", "Mein Vortrag"}, Case{"a/b\\c", "a_b_c"}, Case{"..", "__"},
          Case{".", "_"}, Case{"", "talk"}, Case{"tab\there\nnl\x7f", "tab_here_nl_"},
          Case{"../../etc", ".._.._etc"}, Case{std::string(119, 'x') + "ä", std::string(119, 'x')},
          Case{std::string(130, 'y'), std::string(120, 'y')}})
        EXPECT_EQ(rehearsalFolderName(c.title), c.name) << c.title;
    EXPECT_EQ(rehearsalStamp("2027-01-03 14:05:33 UTC"), "2027-01-03_14-05-33");
}

// Seconds with a point and three decimals, read back to the millisecond.
TEST(RehearsalNames, TheRecordReadsBackToTheMillisecond) {
    std::vector<RehearsalVisit> visits = {{0, "Titel \"eins\"", 29960, 4010, 0},
                                          {3, "Zwei\nZeilen", 123456789, 1, 999}};
    std::string text = rehearsalToml("T", utc, false, visits);
    EXPECT_NE(text.find("reached = 123456.789\n"), std::string::npos) << text;
    EXPECT_NE(text.find("shown = 0.001\n"), std::string::npos) << text;
    RehearsalRun run;
    ASSERT_TRUE(readRehearsalRecord(text, run));
    ASSERT_EQ(run.visits.size(), 2u);
    for (size_t i = 0; i < visits.size(); ++i) {
        EXPECT_EQ(run.visits[i].hold, visits[i].hold);
        EXPECT_EQ(run.visits[i].label, visits[i].label);
        EXPECT_EQ(run.visits[i].reachedMs, visits[i].reachedMs);
        EXPECT_EQ(run.visits[i].shownMs, visits[i].shownMs);
        EXPECT_EQ(run.visits[i].pausedMs, visits[i].pausedMs);
    }
    EXPECT_FALSE(readRehearsalRecord("[[hold]]\nlabel = \"no number\"\n", run));
    EXPECT_FALSE(readRehearsalRecord("not = toml = at all", run));
}

// ---- The table ---------------------------------------------------------------

constexpr int32_t s = 1000;

Talk tableTalk() {
    Talk t;
    t.title = "Der Vortrag";
    t.holds = {talkHold(100, "Begrüßung"), talkHold(200, "Gliederung"),
               talkHold(300, "Ein sehr langer Titel, der nicht in die Spalte passt"),
               talkHold(400, "Ende")};
    t.holds[0].minutes = 1;
    t.holds[1].minutes = 0.5;
    t.holds[2].minutes = 2;
    return t;
}

RehearsalRun runOf(int number, std::vector<RehearsalVisit> visits) {
    RehearsalRun run;
    run.number = number;
    run.started = "2027-01-0" + std::to_string(number) + " 10:00:00 UTC";
    run.visits = std::move(visits);
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string lineStarting(const std::string& text, const std::string& start) {
    for (const std::string& line : linesOf(text))
        if (line.compare(0, start.size(), start) == 0) return line;
    return "";
}

std::vector<RehearsalRun> threeRuns() {
    std::vector<RehearsalRun> runs = {
        // Run 3: Begrüßung 50 s + 20 s over two stays (70 s > 60 s), a pause left out.
        runOf(3,
              {{0, "", 0, 50 * s, 0}, {1, "", 50 * s, 25 * s, 0}, {0, "", 75 * s, 30 * s, 10 * s}}),
        runOf(4, {{0, "", 0, 40 * s, 0}, {2, "", 40 * s, 150 * s, 0}}),
        // Run 5 stood at a hold the talk file no longer has; stopped by a signal.
        runOf(5, {{1, "", 0, 40 * s, 0}, {6, "Abspann", 40 * s, 5 * s, 0}}),
    };
    runs[2].stopped = true;
    return runs;
}

TEST(RehearsalTable, RunsSideBySideWithPlanMeanAndMarks) {
    fake::reset();
    fake::setLanguage("en");
    std::string table = rehearsalTable(tableTalk(), threeRuns(), 5);
    EXPECT_NE(table.find("Rehearsals of \"Der Vortrag\": the last 3 of 5 runs"), std::string::npos)
        << table;
    EXPECT_NE(lineStarting(table, "Hold Label").find("Plan   Run 3   Run 4   Run 5    Mean"),
              std::string::npos)
        << table;
    struct Row {
        const char* start;
        const char* rest;
    };
    for (const Row& r : {Row{"   0 Begrüßung", "1:00    1:10*   0:40       -    0:55"},
                         Row{"   1 Gliederung", "0:30    0:25       -    0:40*   0:33*"},
                         Row{"   2 Ein sehr", "2:00       -    2:30*      -    2:30*"},
                         Row{"   3 Ende", "-       -       -       -       -"},
                         Row{"   6 Abspann", "-       -       -    0:05    0:05"},
                         Row{"     Total", "3:30    1:35    3:10    0:45    1:50"}}) {
        std::string line = lineStarting(table, r.start);
        ASSERT_FALSE(line.empty()) << r.start << "\n" << table;
        EXPECT_EQ(line.substr(line.size() - std::string(r.rest).size()), r.rest) << table;
    }
    EXPECT_NE(lineStarting(table, "   2 Ein sehr").find("…"), std::string::npos) << table;
    EXPECT_EQ(lineStarting(table, "   4"), "") << "a hold neither the talk nor a run has";
    EXPECT_NE(table.find("Run 5: 2027-01-05 10:00:00 UTC (stopped)\n"), std::string::npos);
    EXPECT_NE(table.find("* longer than the plan"), std::string::npos);
}

// In German, as the console speaks; the columns stand where they stood.
TEST(RehearsalTable, InTheUsersLanguage) {
    fake::reset();
    fake::setLanguage("de");
    std::string table = rehearsalTable(tableTalk(), threeRuns(), 5);
    EXPECT_NE(table.find("Proben von \"Der Vortrag\": die letzten 3 von 5 Proben\n"
                         "Zeit an jedem Halt (m:ss), ohne die Pausen der Uhr\n"),
              std::string::npos)
        << table;
    std::string head = lineStarting(table, "Halt Titel");
    EXPECT_NE(head.find("   Plan Probe 3 Probe 4 Probe 5  Mittel"), std::string::npos) << table;
    std::string total = lineStarting(table, "     Summe");
    const std::string times = "3:30    1:35    3:10    0:45    1:50";
    ASSERT_GT(total.size(), times.size()) << table;
    EXPECT_EQ(total.substr(total.size() - times.size()), times) << table;
    EXPECT_NE(table.find("* länger als geplant\nProbe 3: 2027-01-03 10:00:00 UTC\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("Probe 5: 2027-01-05 10:00:00 UTC (abgebrochen)\n"), std::string::npos);
    std::vector<RehearsalRun> one = {threeRuns()[0]};
    EXPECT_EQ(rehearsalTable(tableTalk(), one, 1).rfind("Proben von \"Der Vortrag\": 1 Probe\n", 0),
              0u);
}

// However many runs stand side by side (at most five), with labels of any
// length and times over an hour (in minutes, up to 1000), no line is 80
// characters or more, and no column runs into the next.
TEST(RehearsalTable, EveryLineFitsEightyColumns) {
    for (const char* language : {"en", "de"}) {
        fake::setLanguage(language);
        Talk talk = tableTalk();
        talk.holds[1].label = std::string(60, 'W');
        std::vector<RehearsalRun> runs;
        for (int n = 1; n <= rehearsalTableRuns; ++n) {
            runs.push_back(runOf(n, {{0, "", 0, 3700 * s, 0},
                                     {1, "", 0, 5000 * s, 0},
                                     {2, "", 0, 5 * s, 0},
                                     {9, std::string(70, 'L'), 0, 1, 0}}));
            std::string table = rehearsalTable(talk, runs, 40);
            std::string total = lineStarting(table, "     "); // the totals: no hold number
            EXPECT_NE(total.find(" 145:05* 145:05*"), std::string::npos) << table;
            for (const std::string& line : linesOf(table)) {
                EXPECT_LT(utf8Characters(line), size_t(rehearsalTableWidth)) << n << " runs:\n"
                                                                             << line;
                for (size_t at = line.find('*'); at != std::string::npos;
                     at = line.find('*', at + 1))
                    EXPECT_TRUE(at + 1 == line.size() || line[at + 1] == ' ') << line;
            }
        }
    }
}

// --rehearsals in a talk folder: the talk file names the talk, the last five
// of its records stand side by side, one that is no record is named and left out.
TEST(RehearsalFront, PrintsTheLastRunsOfTheTalkFilesTalk) {
    fake::reset();
    fake::setLanguage("en");
    fake::addFile("talk.toml", "title = \"Der Vortrag\"\nmovie = \"Kurz.avi\"\nend_frame = 335\n"
                               "finale_from_frame = 280\n[[hold]]\nframe = 60\nlabel = \"A\"\n"
                               "minutes = 0.5\n[[hold]]\nframe = 130\nlabel = \"B\"\n");
    const std::string dir = "/home/fake/.local/state/velandor/rehearsals/Der Vortrag/";
    for (int n = 1; n <= 7; ++n)
        fake::addFile(dir + "2027-01-0" + std::to_string(n) + "_10-00-00.toml",
                      rehearsalToml("Der Vortrag",
                                    "2027-01-0" + std::to_string(n) + " 10:00:00 UTC", false,
                                    {{0, "A", 0, (20 + n) * s, 0}, {1, "B", 0, 5 * s, 0}}));
    fake::addFile(dir + "2027-01-06_10-00-00.toml", "= kaputt");
    fake::addFile(dir + "notes.txt", "not a record");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runFront({"--rehearsals"}), 0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "rehearsals: " + dir + "2027-01-06_10-00-00.toml is no rehearsal record; left out\n");
    EXPECT_NE(out.find("the last 4 of 7 runs"), std::string::npos) << out;
    EXPECT_NE(lineStarting(out, "Hold Label").find("Run 3   Run 4   Run 5   Run 7"),
              std::string::npos)
        << out;
    std::string a = lineStarting(out, "   0 A");
    const std::string times = "0:30    0:23    0:24    0:25    0:27    0:25"; // mean 24.75 s
    ASSERT_GT(a.size(), times.size()) << out;
    EXPECT_EQ(a.substr(a.size() - times.size()), times) << out;
}

TEST(RehearsalFront, WithoutATalkFileItSaysSoAndFails) {
    fake::reset();
    fake::setLanguage("en");
    testing::internal::CaptureStderr();
    EXPECT_EQ(runFront({"--rehearsals"}), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "presenter: no talk.toml: rehearsals are recorded for a talk file's talk\n");
}
} // namespace
