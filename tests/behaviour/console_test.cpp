// The presenter console: what it shows for each state of the show, that it
// follows every key in the tick that sees it, the stills it asks for, when it
// opens and closes, and the refusals of --console.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_draw.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/input.h"
#include "shell/startup.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "talk/talk_clock.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
// The show takes the primary BEAMER by default, which leaves LEFT, index 0, for the console.
const std::vector<Monitor> twoMonitors = {{"LEFT", 0, 0, 1024, 768, false},
                                          {"BEAMER", 1024, 0, 1280, 720, true}};

// The console on LEFT, the show (on the primary BEAMER) running.
void openTestConsole() {
    // The monitors and the option are set first because the choice is made from them, and the
    // choice comes before the opening, which needs the chosen monitor.
    fake::setMonitors(twoMonitors);
    options.console = "LEFT";
    chooseConsoleMonitor();
    openConsoleWhenDue();
}

// The texts of the last drawing without their position and font.
std::vector<std::string> consoleTexts() {
    // An entry is three fields, each followed by one space, and then the text. Exactly three
    // spaces are skipped, so the spaces inside a text such as "Halt 2: Atomhüllemodell" stay.
    std::vector<std::string> texts;
    for (const std::string& entry : fake::console().lastTexts) {
        size_t at = 0;
        for (int field = 0; field < 3; ++field)
            at = entry.find(' ', at) + 1;
        texts.push_back(entry.substr(at));
    }
    return texts;
}

// Compares whole texts, not parts: "Welt ohne Götter?" is not found in "Nächster Halt 3: Welt ohne
// Götter?". Several tests below depend on that difference.
bool consoleShows(const std::string& text) {
    for (const std::string& t : consoleTexts())
        if (t == text) return true;
    return false;
}

// The strip's boxes filled with the mark colour. LEFT is 4:3: the canvas is
// 1280 x 960, and the strip stands 48 pixels above its foot.
std::vector<std::string> markedBoxes() {
    std::vector<std::string> marked;
    for (const std::string& fill : fake::console().lastFills)
        if (fill.size() > 10 && fill.substr(fill.size() - 10) == " 240 200 0" &&
            fill.find(" 912 ") != std::string::npos)
            marked.push_back(fill);
    return marked;
}

class ConsoleTest : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        fake::setLanguage("de"); // the console as a German speaker sees it
        openTestConsole();
        fake::clearLog();
    }
};

struct ViewCase {
    const char* name;
    int hold;
    int currentFrame;
    int mainStarted;
    std::vector<std::string> texts; // the drawing's texts before the clock column
};

// gtest finds this by the type's namespace and prints the case's name in its messages; without it
// a failing case would be shown as raw bytes.
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the parameter through WithParamInterface because ConsoleTest already is a gtest fixture;
// TestWithParam would bring in a second ::testing::Test base.
class ConsoleViews : public ConsoleTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ConsoleViews, LabelsAsTheHoldTableHasThem) {
    const ViewCase& c = GetParam();
    show.activeHold = c.hold;
    show.currentFrame = c.currentFrame;
    show.mainStarted = c.mainStarted;
    consoleStep();
    std::vector<std::string> texts = consoleTexts();
    ASSERT_GE(texts.size(), c.texts.size() + 3);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + c.texts.size()), c.texts);
    EXPECT_EQ(
        std::vector<std::string>(texts.begin() + c.texts.size(),
                                 texts.begin() + c.texts.size() + 3),
        (std::vector<std::string>{"Seit Filmstart 00:00", "Uhrzeit 00:00:00", "Musik normal"}));
    std::vector<std::string> strip(texts.begin() + c.texts.size() + 3, texts.end());
    ASSERT_EQ(strip.size(), 26u); // every registered hold, numbered
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(strip[i], std::to_string(i));
    std::vector<std::string> marked = markedBoxes();
    if (c.hold <= 25)
        EXPECT_EQ(marked, std::vector<std::string>{std::to_string(20 + 47 * c.hold) +
                                                   " 912 45 40 240 200 0"});
    else
        EXPECT_TRUE(marked.empty());
}

// The next hold's label occurs twice, in the "Nächster Halt" line and alone in the place of its
// still, since no still is ready here. Where no hold follows, the second text is missing
// altogether. BeforeTheMainMovie differs by mainStarted = 0, which replaces both "steht" and
// "läuft".
const ViewCase viewCases[] = {
    {"HeldWithUmlauts",
     2,
     941,
     1,
     {"Halt 2: Atomhüllemodell", "steht", "Nächster Halt 3: Welt ohne Götter?",
      "Welt ohne Götter?"}},
    {"MovingTowardsHold4",
     4,
     1050,
     1,
     {"Halt 4: 4 Elemente (Plasma fest flüssig gas", "läuft",
      "Nächster Halt 5: Statistik Energieressourcen", "Statistik Energieressourcen"}},
    {"LastHoldOfTheTalk",
     23,
     2511,
     1,
     {"Halt 23: Techniken", "steht", "Nächster Halt 24: Abspann-ende", "Abspann-ende"}},
    {"NoHoldAfterTheLast", 25, 3000, 1, {"Halt 25: Ende..", "läuft", "Kein weiterer Halt"}},
    {"PastTheRegisteredHolds", 40, 2511, 1, {"Halt 40", "kein Halt", "Kein weiterer Halt"}},
    {"BeforeTheMainMovie",
     0,
     0,
     0,
     {"Halt 0: Gliederung", "Film beginnt gleich", "Nächster Halt 1: Gliederung2", "Gliederung2"}},
};

INSTANTIATE_TEST_SUITE_P(Console, ConsoleViews, ::testing::ValuesIn(viewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, TheNextStillOnceReadyInsteadOfItsLabel) {
    show.activeHold = 2;
    show.currentFrame = 941;
    consoleStep();
    EXPECT_TRUE(fake::console().lastStills.empty());
    EXPECT_TRUE(consoleShows("Welt ohne Götter?"));
    fake::setStillReady(3, true);
    consoleStep(); // the still that became ready is drawn at once
    EXPECT_EQ(fake::console().lastStills, std::vector<std::string>{"3 520 100 480 360"});
    EXPECT_FALSE(consoleShows("Welt ohne Götter?"));
    EXPECT_TRUE(consoleShows("Nächster Halt 3: Welt ohne Götter?"));
}

TEST_F(ConsoleTest, StillsOfEveryHoldAskedForOnceTheMainMovieStarted) {
    show.mainStarted = 0;
    // Several steps, to show that the request really waits for the main movie and not just for a
    // later step.
    for (int i = 0; i < 5; ++i)
        consoleStep();
    EXPECT_TRUE(fake::logStartingWith("stillsMake").empty());
    show.mainStarted = 1;
    consoleStep();
    consoleStep();
    // Two steps with the main movie started, but one request: the stills are asked for once and
    // not again at each step.
    ASSERT_EQ(fake::logStartingWith("stillsMake").size(), 1u);
    std::vector<int> frames = fake::stillFrames();
    // The request has one frame for every slot of the hold table, and the slots past the
    // registered holds 0 to 25 carry -1. The position in the list thus stays the number of the
    // hold.
    ASSERT_EQ(frames.size(), size_t(holdSlotCount));
    for (int i = 0; i < holdSlotCount; ++i)
        EXPECT_EQ(frames[i], i <= 25 ? holdSlot(i).frame : -1) << i;
    // The 30 characters include the space after the number, so a longer number that begins with
    // the same digits does not pass.
    EXPECT_EQ(fake::logStartingWith("stillsMake")[0].substr(0, 30),
              "stillsMake Cinematics.avi 749 ");
}

TEST_F(ConsoleTest, LowQualityStillsFromTheSmallerMovie) {
    // Set before the first step, since the one request for stills is made there and names the
    // movie file to take them from.
    show.lowQuality = 1;
    consoleStep();
    ASSERT_EQ(fake::logStartingWith("stillsMake").size(), 1u);
    EXPECT_EQ(
        fake::logStartingWith("stillsMake")[0].rfind("stillsMake Cinematics 800600.avi 749 ", 0),
        0u);
}

TEST_F(ConsoleTest, ClockTexts) {
    struct Case {
        int sinceStartMs;
        int timeOfDay;
        const char* elapsed;
        const char* clock;
    };
    // Milliseconds are cut off, not rounded: 135400 ms are 135 s, shown as 02:15, and 999 ms still
    // show 00:00. Hours appear only from the first full hour on, as 1:00:05 for 3605 s. The time
    // of day is in seconds since midnight and has two digits for its hour.
    for (Case c :
         {Case{135400, 16 * 3600 + 42 * 60 + 7, "Seit Filmstart 02:15", "Uhrzeit 16:42:07"},
          Case{3605000, 9 * 3600 + 5, "Seit Filmstart 1:00:05", "Uhrzeit 09:00:05"},
          Case{999, 0, "Seit Filmstart 00:00", "Uhrzeit 00:00:00"}}) {
        fake::setClock(4000000);
        // The start is moved back from the fixed clock, so the elapsed time is exactly
        // sinceStartMs.
        show.mainStartAt = 4000000 - c.sinceStartMs;
        fake::setTimeOfDay(c.timeOfDay);
        consoleStep();
        EXPECT_TRUE(consoleShows(c.elapsed)) << c.elapsed;
        EXPECT_TRUE(consoleShows(c.clock)) << c.clock;
    }
}

// The console speaks the user's language: German as always, English by the
// locale; the talk's own labels stay as the talk has them.
struct LanguageCase {
    const char* language;
    std::vector<std::string> shown;
    const char* behind;
    const char* ahead;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.language;
}

class ConsoleLanguages : public ConsoleTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ConsoleLanguages, TheUsersLanguage) {
    const LanguageCase& c = GetParam();
    fake::setLanguage(c.language);
    show.activeHold = 2;
    show.currentFrame = 941;
    show.mainStarted = 1;
    fake::setClock(4000000);
    show.mainStartAt = 4000000 - 135400;
    fake::setTimeOfDay(16 * 3600 + 42 * 60 + 7);
    consoleStep();
    for (const std::string& text : c.shown)
        EXPECT_TRUE(consoleShows(text)) << text;
    EXPECT_EQ(planText(40), c.behind);
    EXPECT_EQ(planText(-65), c.ahead);
}

const LanguageCase languageCases[] = {
    {"de",
     {"Halt 2: Atomhüllemodell", "steht", "Nächster Halt 3: Welt ohne Götter?",
      "Seit Filmstart 02:15", "Uhrzeit 16:42:07", "Musik normal"},
     "0:40 hinter dem Plan",
     "1:05 vor dem Plan"},
    {"en",
     {"Hold 2: Atomhüllemodell", "holding", "Next hold 3: Welt ohne Götter?",
      "Since the movie started 02:15", "Time 04:42:07 PM", "Music normal"},
     "0:40 behind schedule",
     "1:05 ahead of schedule"},
};

INSTANTIATE_TEST_SUITE_P(Console, ConsoleLanguages, ::testing::ValuesIn(languageCases),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_F(ConsoleTest, DrawnAgainOnlyWhenSomethingShownChanges) {
    // A paused movie and a clock that stands still leave nothing on the console to change.
    fake::setMoviePaused(mainMovie, 749);
    show.currentFrame = 749;
    tick();
    // Counted after a first tick, which may itself draw the state set above.
    int drawings = fake::console().drawings;
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_EQ(fake::console().drawings, drawings);
    // A full second is enough to change the "Seit Filmstart" text, and that one change must cost
    // exactly one drawing.
    fake::advanceClock(1000); // the time since the start moves on
    tick();
    EXPECT_EQ(fake::console().drawings, drawings + 1);
}

// Each key acts on the console in the tick that sees its release.
struct KeyCase {
    const char* name;
    std::vector<int> before; // keys released first, each in ticks of its own
    int key;
    std::vector<std::string> shown;
    std::vector<std::string> gone;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleKeys : public ConsoleTest, public ::testing::WithParamInterface<KeyCase> {};

// The first tick sees the key held, the second sees it released. The assertion proves that the
// release was reported in that second tick, so a console read right afterwards had no later tick
// in which to catch up.
void releaseInTicks(int code) {
    fake::tapKeys({code});
    tick(); // held
    size_t seen = fake::releasesReported().size();
    tick(); // let go: the console must show it now
    ASSERT_EQ(fake::releasesReported().size(), seen + 1);
}

TEST_P(ConsoleKeys, FollowedInTheSameTick) {
    const KeyCase& c = GetParam();
    // The show stands at hold 3 with the movie paused on its frame, so "Next" leads to hold 4 and
    // "Back" to hold 2. The tick below lets it settle before any key comes.
    show.targetHold = 3;
    show.currentFrame = 1021;
    fake::setMoviePaused(mainMovie, 1021);
    tick();
    for (int code : c.before)
        releaseInTicks(code);
    releaseInTicks(c.key);
    for (const std::string& text : c.shown)
        EXPECT_TRUE(consoleShows(text)) << text;
    for (const std::string& text : c.gone)
        EXPECT_FALSE(consoleShows(text)) << text;
}

const KeyCase keyCases[] = {
    {"Next",
     {},
     key::right,
     {"Halt 4: 4 Elemente (Plasma fest flüssig gas", "läuft",
      "Nächster Halt 5: Statistik Energieressourcen"},
     {"steht"}},
    {"Back",
     {},
     key::backspace,
     {"Halt 2: Atomhüllemodell", "läuft", "Nächster Halt 3: Welt ohne Götter?"},
     {"steht"}},
    {"Digit",
     {},
     key::digit1 + 6,
     {"Halt 7: Kernfusion simulaton", "Nächster Halt 8: "
                                      "Massendeffekt simmulation k…"},
     {}},
    // Reached as Back reaches a hold: the movie plays into it.
    {"DigitToALowerHold", {}, key::digit1, {"Halt 1: Gliederung2", "läuft"}, {"steht"}},
    {"Blank", {}, key::b, {"Bildschirm schwarz", "Halt 3: Welt ohne Götter?"}, {}},
    {"BlankAndBack", {key::b}, key::period, {"steht"}, {"Bildschirm schwarz"}},
    {"Quiet", {}, key::space, {"Musik leise"}, {"Musik normal"}},
    {"NormalAgain", {key::space}, key::rightControl, {"Musik normal"}, {"Musik leise"}},
};

INSTANTIATE_TEST_SUITE_P(Console, ConsoleKeys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ClosedBeforeTheFinale) {
    fake::setAutoAdvance(10); // the finale's fade-out is timed by the clock
    fake::setMoviePlaying(mainMovie, 2700);
    show.currentFrame = 2700;
    show.targetHold = 24;
    fake::tapKeys({key::escape});
    // The end of the program reaches the test as the exception fake::ProcessExit. The 5000 ticks
    // are only an upper bound, so that a show that never ends fails instead of hanging.
    EXPECT_THROW(
        {
            for (int i = 0; i < 5000; ++i)
                tick();
        },
        fake::ProcessExit);
    int closed = fake::logIndexOf("consoleClose");
    // Must hold before the loop below, which with an index of -1 would check nothing and still
    // pass.
    ASSERT_GE(closed, 0);
    EXPECT_EQ(fake::logStartingWith("consoleClose").size(), 1u);
    // The stills are let go directly before the window closes, with no other logged call between
    // the two.
    EXPECT_EQ(fake::logIndexOf("stillsRelease"), closed - 1);
    const std::vector<std::string>& log = fake::log();
    // rfind(..., 0) != 0 means that the entry does not begin with that word.
    for (int i = 0; i < closed; ++i) // nothing of the finale before it
        EXPECT_TRUE(log[i].rfind("image", 0) != 0 && log[i].rfind("sprite", 0) != 0 &&
                    log[i].rfind("displayPresent", 0) != 0)
            << log[i];
    EXPECT_GT(fake::logIndexOf("displayPresent"), closed);
}

TEST_F(ConsoleTest, ClosedWithTheDisplayOnEscape) {
    show.currentFrame = 1000;
    fake::tapKeys({key::escape});
    EXPECT_THROW(
        {
            for (int i = 0; i < 10; ++i)
                tick();
        },
        fake::ProcessExit);
    int closed = fake::logIndexOf("consoleClose");
    ASSERT_GE(closed, 0);
    // On this way out too the console goes first, before the show's own display.
    EXPECT_LT(closed, fake::logIndexOf("displayClose"));
    EXPECT_FALSE(fake::console().active);
}

TEST(ConsoleWithoutWindow, TriedOnceThenTheShowGoesOnWithoutIt) {
    prepareShow();
    fake::failConsoleOpen(true);
    fake::setMonitors(twoMonitors);
    options.console = "LEFT";
    chooseConsoleMonitor();
    fake::setAutoAdvance(10);
    fake::setMoviePlaying(mainMovie, 100);
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_EQ(fake::logStartingWith("consoleOpen"),
              std::vector<std::string>{"consoleOpen 0 0 1024 768"});
    // Without a console the presenter's display still has them for Back.
    EXPECT_EQ(fake::logStartingWith("stillsMake").size(), kBuild == Build::presenter ? 1u : 0u);
    EXPECT_EQ(fake::console().drawings, 0);
    EXPECT_GT(show.currentFrame, 100); // the show itself runs on
}

// ---- start-up -----------------------------------------------------------------

void freshMachine() {
    // The reset comes first, as it would undo the settings that follow.
    fake::reset();
    resetShowForTest();
    answerWindows();
    fake::setMovieForm("intro.mpg", 25, 50);
    fake::setAutoAdvance(10);
    fake::setClock(5000);
    fake::setMonitors(twoMonitors);
}

TEST(ConsoleStartUp, OpensOnItsMonitorAtTheIntrosFirstFrame) {
    freshMachine();
    options.console = "LEFT";
    EXPECT_EQ(runShowFor(400), loopEnded);
    int opened = fake::logIndexOf("consoleOpen 0 0 1024 768");
    ASSERT_GE(opened, 0);
    EXPECT_EQ(fake::logStartingWith("consoleOpen").size(), 1u);
    // The opening has to fall between the start of the intro, movie 1, and its stop; the loop
    // below narrows that to after the intro has shown a picture.
    EXPECT_GT(opened, fake::logIndexOf("moviePlay 1"));
    EXPECT_LT(opened, fake::logIndexOf("movieStop 1"));
    const std::vector<std::string>& log = fake::log();
    bool introShownBefore = false; // a query of the intro reported a frame past its first
    // "movieQuery 1 = " is 15 characters long, so the frame number starts at 15, and stoi stops at
    // whatever follows it.
    for (int i = 0; i < opened; ++i)
        introShownBefore = introShownBefore || (log[i].rfind("movieQuery 1 = ", 0) == 0 &&
                                                std::stoi(log[i].substr(15)) > 0);
    EXPECT_TRUE(introShownBefore);
    EXPECT_TRUE(fake::console().active);
    EXPECT_GT(fake::console().drawings, 0);
}

TEST(ConsoleStartUp, WithoutAnIntroItOpensInTheFirstTick) {
    freshMachine();
    fake::failures().loads.insert("intro.mpg");
    options.console = "LEFT";
    fake::tapKeys({key::escape}); // skips the intro that never shows
    EXPECT_EQ(runShowFor(100), loopEnded);
    EXPECT_EQ(fake::logStartingWith("consoleOpen").size(), 1u);
    // The intro never shows a frame that could trigger the opening, so it comes only after movie 1
    // is stopped, and still exactly once.
    EXPECT_GT(fake::logIndexOf("consoleOpen 0 0 1024 768"), fake::logIndexOf("movieStop 1"));
}

TEST(ConsoleStartUp, NoConsoleUnlessAskedFor) {
    freshMachine();
    EXPECT_EQ(runShowFor(400), loopEnded);
    // Without --console not even the stills are asked for, and font 1 stays unloaded: a show
    // without a console does no work for one.
    EXPECT_TRUE(fake::logStartingWithAny({"console", "stills"}).empty());
    EXPECT_FALSE(fake::fontLoaded(1));
}

// ---- command line -------------------------------------------------------------

struct Refusal {
    std::vector<std::string> words;
    std::vector<Monitor> monitors;
    // What follows "presenter: ". It may be just the start of the message, as for '2', where the
    // list of screens is left out.
    const char* message;
};

TEST(ConsoleCommandLine, ItsOwnMonitorOrNoneIsRefusedBeforeAnyWindow) {
    setenv("XDG_CONFIG_HOME", "/nonexistent/velandor-test", 1); // no show.conf of the machine
    // In the first case the show's screen is the primary one by default, in the second it is
    // named. There "LEFT" and "0" are different words for one monitor, so the monitors themselves
    // must be compared; the message quotes what was typed for the console.
    const Refusal refusals[] = {
        {{"--console", "BEAMER"},
         twoMonitors,
         "the console needs another screen than the show's ('BEAMER')"},
        {{"--screen", "LEFT", "--console", "0"},
         twoMonitors,
         "the console needs another screen than the show's ('0')"},
        {{"--console", "ATTIC"},
         twoMonitors,
         "no screen 'ATTIC' for the console; the screens are:\n  0: LEFT 1024x768+0+0\n"},
        {{"--console", "2"}, twoMonitors, "no screen '2' for the console"},
        {{"--console", "0"}, {}, "no screen '0' for the console"},
    };
    for (const Refusal& r : refusals) {
        fake::reset();
        resetShowForTest();
        fake::setMonitors(r.monitors);
        ::testing::internal::CaptureStderr();
        int code = runFront(r.words);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << r.message;
        EXPECT_NE(err.find(std::string("presenter: ") + r.message), std::string::npos) << err;
        // None of the windows may have been opened, the launcher's and the show's included, so the
        // check belongs before all of them.
        EXPECT_TRUE(fake::logStartingWithAny({"window", "display", "console"}).empty());
    }
}

TEST(ConsoleCommandLine, OptionAndShowConfKey) {
    std::vector<Setting> given;
    std::string error;
    ASSERT_TRUE(parseShowConf("console = \"LEFT\"\n", given, error)) << error;
    // A fresh record, so "LEFT" can only have come from the show.conf text.
    ShowOptions o;
    ASSERT_TRUE(applySettings(given, o, error));
    EXPECT_EQ(o.console, "LEFT");
    EXPECT_NE(usageText("kiosk").find("--console NAME|INDEX"), std::string::npos);
}
} // namespace

namespace {
// The texts of the last drawing with their font and colour: "FONT R G B text".
bool consoleDrewIn(const std::string& styled) {
    for (const std::string& entry : fake::console().lastStyled)
        if (entry == styled) return true;
    return false;
}

// The talk's clock in big digits, green, yellow the last five minutes, red the
// last one and over time; the pause and the plan beside it.
TEST_F(ConsoleTest, TheTalksClockInItsColours) {
    talk.durationSeconds = 400;
    talk.holds[0].minutes = 2;
    show.activeHold = 1;
    show.mainStarted = 1;
    startTalkClock(clockNow(), 0);
    struct Case {
        int after; // ms
        bool pause;
        std::vector<std::string> shown;
    };
    for (const Case& c :
         {Case{0, false, {"1 80 220 80 6:40", "3 255 255 255 2:00 vor dem Plan"}},
          Case{100500, false, {"1 240 200 0 5:00", "3 255 255 255 0:19 vor dem Plan"}},
          Case{60000,
               true,
               {"1 240 200 0 4:00", "3 240 200 0 Pause", "3 255 255 255 0:40 hinter dem Plan"}},
          Case{90000, false, {"1 240 200 0 4:00"}}, Case{180000, false, {"1 240 60 60 1:00"}},
          Case{62000, false, {"1 240 60 60 -0:02"}}}) {
        fake::advanceClock(c.after);
        if (c.pause) talkClockTogglePause(talkClock, clockNow());
        if (c.after == 90000) talkClockTogglePause(talkClock, clockNow()); // resumed
        consoleStep();
        for (const std::string& text : c.shown)
            EXPECT_TRUE(consoleDrewIn(text)) << text;
    }
}

// The current hold's notes wrapped below the pictures, line by line as written;
// + and - change their size; the current hold's still beside the next one's.
TEST_F(ConsoleTest, NotesWrappedInTheirSizeAndTheCurrentStill) {
    std::string longLine;
    for (int i = 0; i < 15; ++i)
        longLine += "Wort" + std::to_string(i) + " ";
    talk.holds[2].notes = "Erste Zeile\n" + longLine;
    show.activeHold = 2;
    show.currentFrame = 941;
    show.mainStarted = 1;
    fake::setStillReady(2, true);
    fake::setStillReady(3, true);
    consoleStep();
    EXPECT_EQ(fake::console().lastStills,
              (std::vector<std::string>{"2 20 100 480 360", "3 520 100 480 360"}));
    std::vector<std::string> medium = wrappedLines(talk.holds[2].notes, 61);
    ASSERT_GE(medium.size(), 3u);
    EXPECT_EQ(medium[0], "Erste Zeile");
    for (const std::string& line : medium) {
        EXPECT_LE(line.size(), 61u);
        EXPECT_TRUE(consoleDrewIn("2 255 255 255 " + line)) << line;
    }
    fake::tapUnseen(key::equals);
    inputKeyboardRefresh(); // as the show's keys do earlier in the tick
    consoleStep();
    EXPECT_TRUE(consoleDrewIn("1 255 255 255 Erste Zeile"));
    fake::tapUnseen(key::keypadPlus); // the largest already
    inputKeyboardRefresh();
    consoleStep();
    EXPECT_EQ(presenterConsole.notesSize, 2);
    for (int code : {key::minus, key::slash}) {
        fake::tapUnseen(code);
        inputKeyboardRefresh();
        consoleStep();
    }
    EXPECT_TRUE(consoleDrewIn("3 255 255 255 Erste Zeile"));
    EXPECT_EQ(wrappedLines("ab cd\n\nVerständlichkeit", 5),
              (std::vector<std::string>{"ab cd", "", "Verst", "ändli", "chkei", "t"}));
}
} // namespace

namespace {
// The canvas takes the console monitor's shape, from 16:9 to 5:4, and keeps
// the strip at its foot: a taller monitor gives the notes its rows.
class ConsoleCanvas : public ShowTest {};

TEST_F(ConsoleCanvas, TakesTheMonitorsShapeAndKeepsTheStripAtItsFoot) {
    struct Case {
        int width, height, canvas;
    };
    for (Case c :
         {Case{1280, 720, 720}, Case{3840, 2160, 720}, Case{1920, 1200, 800}, Case{1024, 768, 960},
          Case{1280, 1024, 1024}, Case{2560, 1080, 720}, Case{1080, 1920, 1024}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        prepareShow();
        fake::setMonitors(
            {{"LEFT", 0, 0, c.width, c.height, false}, {"BEAMER", c.width, 0, 1280, 720, true}});
        options.console = "LEFT";
        chooseConsoleMonitor();
        openConsoleWhenDue();
        EXPECT_EQ(consoleCanvasHeight(), c.canvas);
        show.targetHold = 0;
        consoleStep();
        std::string stripTop = " " + std::to_string(c.canvas - 48) + " ";
        int boxes = 0;
        for (const std::string& fill : fake::console().lastFills)
            boxes += fill.find(stripTop) != std::string::npos ? 1 : 0;
        EXPECT_EQ(boxes, 26) << "every registered hold's box at the foot";
    }
}
} // namespace
