// The command line, show.conf and the choice of monitor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/chatter.h"
#include "show/options.h"
#include "show/screens.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
// Parses and applies a command line given as words after the program's name.
struct Parsed {
    // True only when both the parse and the applying of the settings succeeded; the tests look at
    // options after a success and at error after a refusal.
    bool ok;
    ShowOptions options;
    std::string error;
};

// words is taken by value because the program's name goes in front of it and argv points into its
// strings; the caller's list stays as it was.
bool commandLine(std::vector<std::string> words, std::vector<Setting>& given, std::string& error) {
    words.insert(words.begin(), "presenter");
    // Filled only after the insert above: inserting can move the strings, and pointers taken
    // earlier would then dangle. The same goes for words itself, which must not change again
    // before the parse.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // argv ends in a null pointer, as it does for main, and the count passed on leaves it out:
    // {"--check"} becomes a count of 2 with three entries in argv.
    argv.push_back(nullptr);
    return parseCommandLine(int(words.size()), argv.data(), given, error);
}

// Runs both steps a command line goes through: the words become settings, then the settings go
// into a fresh record. The second step is skipped when the first fails, so error holds the reason
// of the step that failed.
Parsed parse(const std::vector<std::string>& words) {
    Parsed p{false, {}, ""};
    std::vector<Setting> given;
    p.ok = commandLine(words, given, p.error) && applySettings(given, p.options, p.error);
    return p;
}

TEST(CommandLine, EveryOptionReachesTheRecord) {
    Parsed p = parse({"--talk",
                      "/talks/velandor",
                      "--screen=BEAMER",
                      "--audio-device",
                      "Wave File Writer",
                      "--keys",
                      "remote",
                      "--list-screens",
                      "--list-audio-devices",
                      "--check",
                      "--print-talk",
                      "--help",
                      "--version",
                      "--unattended",
                      "--low-quality",
                      "--tick-rate",
                      "1000",
                      "--suggest-holds",
                      "talk.mp4",
                      "--verbose"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.talkDir, "/talks/velandor");
    EXPECT_EQ(p.options.screen, "BEAMER");
    EXPECT_EQ(p.options.audioDevice, "Wave File Writer");
    EXPECT_EQ(p.options.keys, KeyProfile::remote);
    EXPECT_TRUE(p.options.listScreens && p.options.listAudioDevices && p.options.check &&
                p.options.printTalk && p.options.help && p.options.version);
    EXPECT_TRUE(p.options.unattended && p.options.lowQuality);
    EXPECT_EQ(p.options.tickRate, 1000);
    EXPECT_EQ(p.options.suggestHolds, "talk.mp4");
    EXPECT_TRUE(p.options.verbose);
}

TEST(CommandLine, NoOptionsGiveTheShowAsItAlwaysWas) {
    Parsed p = parse({});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.talkDir, "");
    EXPECT_EQ(p.options.screen, "");
    EXPECT_EQ(p.options.audioDevice, "");
    EXPECT_EQ(p.options.keys, KeyProfile::standard);
    EXPECT_FALSE(p.options.help || p.options.version || p.options.check || p.options.printTalk);
    EXPECT_FALSE(p.options.unattended || p.options.lowQuality);
    EXPECT_EQ(p.options.tickRate, 0); // unpaced
    EXPECT_FALSE(p.options.verbose);
    EXPECT_EQ(p.options.suggestHolds, "");
    EXPECT_EQ(p.options.videoOutput, MovieOutput::automatic);
}

struct BadLine {
    std::vector<std::string> words;
    // A part of the message that must occur in it. The words around it are free to change without
    // breaking the case.
    const char* errorPart;
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

// The refusal may come from the parse or from the applying, since parse() joins the two; the case
// only demands that one of them refuses and that its message names the culprit.
TEST_P(BadCommandLine, IsRefusedWithTheReason) {
    Parsed p = parse(GetParam().words);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find(GetParam().errorPart), std::string::npos) << p.error;
}

// The cases cover unknown options, a value that is missing, empty or not in the accepted set, a
// value given to a flag (--check=yes) and a word that belongs to no option. For --tick-rate, -1
// and 20000 are refused on their size, while 1e3 is refused although it could be read as 1000:
// only plain digits count.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadLine{{"--bogus"}, "'--bogus'"}, BadLine{{"-x"}, "'-x'"},
                      BadLine{{"--screen"}, "missing value"},
                      BadLine{{"--keys", "clicker"}, "--keys: 'clicker'"},
                      BadLine{{"--keys="}, "--keys"}, BadLine{{"--talk="}, "--talk"},
                      BadLine{{"talkfolder"}, "unexpected argument: 'talkfolder'"},
                      BadLine{{"--check=yes"}, "'--check=yes'"},
                      BadLine{{"--tick-rate", "-1"}, "--tick-rate: '-1'"},
                      BadLine{{"--tick-rate", "20000"}, "--tick-rate: '20000'"},
                      BadLine{{"--tick-rate", "1e3"}, "--tick-rate: '1e3'"},
                      BadLine{{"--suggest-holds"}, "missing value"},
                      BadLine{{"--video-output", "opengl"}, "--video-output: 'opengl'"},
                      BadLine{{"--suggest-holds="}, "--suggest-holds"}));

// The catalogs are looked for beside the program's data, before anything is
// said: the build tree's or /usr/share/locale; the usage speaks the language.
TEST(CommandLine, TheCatalogsBesideTheDataAndTheUsageInTheUsersLanguage) {
    fake::reset();
    fake::setLanguage("de");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runFront({"--help"}), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fake::catalogFolderGiven(), std::string(fake::programDataDir) + "/../locale");
    EXPECT_EQ(out.rfind("Aufruf: ", 0), 0u) << out;
    EXPECT_NE(out.find("  --help                          diese Hilfe ausgeben und beenden"),
              std::string::npos);
    fake::reset(); // English again for the tests after it, which do not reset the fake
}

// Entries with a placeholder, such as "--talk DIR", also fix how the usage writes the option's
// value.
TEST(CommandLine, TheUsageNamesEveryOption) {
    std::string usage = usageText("presenter");
    for (const char* option : {"--help", "--version", "--talk DIR", "--screen", "--audio-device",
                               "--keys", "--list-screens", "--list-audio-devices", "--check",
                               "--print-talk", "--suggest-holds MOVIE"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The text mixes blank lines, whole-line and trailing comments, spaces round the names and both
// TOML quote styles, none of which may end up in a value.
TEST(ShowConf, SettingsAreReadAndTheCommandLineWins) {
    std::vector<Setting> conf;
    std::string error;
    ASSERT_TRUE(parseShowConf("# the venue\n\n screen = \"BEAMER\" \naudioDevice = 'Hall PA'\n"
                              "keys = \"remote\"   # a clicker\ntalk = \"/talks/a\"\n",
                              conf, error))
        << error;
    ShowOptions o;
    // Both lists of settings go into the same record, show.conf first. Applying a list writes the
    // fields it has settings for and leaves the others, so whichever list is applied last wins:
    // screen goes from "BEAMER" to "1".
    ASSERT_TRUE(applySettings(conf, o, error));
    EXPECT_EQ(o.screen, "BEAMER");
    EXPECT_EQ(o.audioDevice, "Hall PA");
    EXPECT_EQ(o.keys, KeyProfile::remote);
    EXPECT_EQ(o.talkDir, "/talks/a");
    // A list of its own for the command line; added to conf, its settings could not be applied
    // separately after those of show.conf.
    std::vector<Setting> given;
    ASSERT_TRUE(commandLine({"--screen", "1", "--keys", "standard"}, given, error));
    ASSERT_TRUE(applySettings(given, o, error));
    EXPECT_EQ(o.screen, "1");
    EXPECT_EQ(o.keys, KeyProfile::standard);
    EXPECT_EQ(o.audioDevice, "Hall PA"); // not on the command line: show.conf stands
}

// What a show.conf gives, as the record's fields that show.conf can set.
std::string confResult(const ShowOptions& o) {
    // One line of text for several fields lets a test compare them at once, so a setting that
    // lands in the wrong field shows up too. A field added here must also be added to noneSet and
    // to the expected texts of the good cases.
    return "talk=" + o.talkDir + " screen=" + o.screen + " console=" + o.console +
           " audio=" + o.audioDevice +
           " keys=" + (o.keys == KeyProfile::remote ? "remote" : "standard") +
           " unattended=" + (o.unattended ? "1" : "0") + " low=" + (o.lowQuality ? "1" : "0") +
           " tick=" + std::to_string(o.tickRate);
}

struct ConfCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and free of
    // spaces and punctuation.
    const char* name;
    std::string text;
    std::string read; // confResult of the settings, or the error
};

// One fixture for good and bad texts alike: the two suites below differ only in what they expect
// in read.
class ShowConfText : public ::testing::TestWithParam<ConfCase> {};

// A good text gives its settings; a bad one names its first bad line, with
// the fix where one is plain.
TEST_P(ShowConfText, GivesTheSettingsOrNamesTheLine) {
    std::vector<Setting> conf;
    std::string error;
    ShowOptions o;
    // A bad text can be caught while it is read or while its settings are applied; either way
    // error must hold the message. It is compared whole, so a wrong line number fails the case as
    // much as wrong words do.
    bool good = parseShowConf(GetParam().text, conf, error) && applySettings(conf, o, error);
    EXPECT_EQ(good ? confResult(o) : error, GetParam().read);
}

// The result when every setting has its default. The cases that set nothing, and the one that sets
// both flags to false, must give exactly this.
const std::string noneSet = "talk= screen= console= audio= keys=standard unattended=0 low=0 tick=0";

INSTANTIATE_TEST_SUITE_P(
    Good, ShowConfText,
    ::testing::Values(
        ConfCase{"empty", "", noneSet},
        ConfCase{"onlyComments", "# nothing set\n\n   # still nothing\n", noneSet},
        ConfCase{"guideExample", operatorGuideExample("velandor/show.conf`, a TOML file"),
                 "talk=/home/talks/velandor screen=HDMI-1 console= audio=Venue keys=remote "
                 "unattended=0 low=0 tick=0"},
        ConfCase{"everyKey",
                 "talk = \"/t\"\nscreen = \"0\"\nconsole = \"1\"\naudioDevice = \"PA\"\n"
                 "keys = \"remote\"\nunattended = true\nlowQuality = true\ntickRate = 250\n",
                 "talk=/t screen=0 console=1 audio=PA keys=remote unattended=1 low=1 tick=250"},
        ConfCase{"flagsFalse", "unattended = false\nlowQuality = false # as given\n", noneSet},
        ConfCase{"hashAndEscapesInAText",
                 "audioDevice = \"Hall #2 \\\"front\\\"\"  # the second hall\n"
                 "talk = 'C:\\talks'\n",
                 "talk=C:\\talks screen= console= audio=Hall #2 \"front\" keys=standard "
                 "unattended=0 low=0 tick=0"},
        ConfCase{"windowsLineEnds", "screen = \"LEFT\"\r\ntickRate = 60\r\n",
                 "talk= screen=LEFT console= audio= keys=standard unattended=0 low=0 tick=60"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Bad, ShowConfText,
    ::testing::Values(
        ConfCase{"oldUnquotedForm", "# venue\nscreen = HDMI-1\n",
                 "line 2: write the value in quotes: screen = \"HDMI-1\""},
        ConfCase{"oldFormWithAComment", "keys = \"remote\"\naudioDevice = Hall PA   # the PA\n",
                 "line 2: write the value in quotes: audioDevice = \"Hall PA\""},
        ConfCase{"oldFormBackslashes", "talk = C:\\talks\\a\n",
                 "line 1: write the value in quotes: talk = \"C:\\\\talks\\\\a\""},
        ConfCase{"oldFormThatIsANumber", "screen = 1\n",
                 "line 1: write the value in quotes: screen = \"1\""},
        ConfCase{
            "unknownKey", "# ok\n\nscren = \"BEAMER\"\n",
            "line 3: unknown key 'scren'; the keys are talk, screen, console, audioDevice, "
            "keys, unattended, lowQuality, tickRate, videoOutput, remote, remoteBind, remoteCert, "
            "remoteKey, osc, oscBind, oscFeedback, remotePin"},
        ConfCase{
            "unknownKeyOldForm", "scren = BEAMER\n",
            "line 1: unknown key 'scren'; the keys are talk, screen, console, audioDevice, "
            "keys, unattended, lowQuality, tickRate, videoOutput, remote, remoteBind, remoteCert, "
            "remoteKey, osc, oscBind, oscFeedback, remotePin"},
        ConfCase{
            "commandLineOnlyOption", "screen = \"A\"\ncheck = true\n",
            "line 2: unknown key 'check'; the keys are talk, screen, console, audioDevice, "
            "keys, unattended, lowQuality, tickRate, videoOutput, remote, remoteBind, remoteCert, "
            "remoteKey, osc, oscBind, oscFeedback, remotePin"},
        ConfCase{
            "aTable", "[venue]\nscreen = \"A\"\n",
            "line 1: unknown key 'venue'; the keys are talk, screen, console, audioDevice, "
            "keys, unattended, lowQuality, tickRate, videoOutput, remote, remoteBind, remoteCert, "
            "remoteKey, osc, oscBind, oscFeedback, remotePin"},
        ConfCase{"badKeysValue", "screen = \"A\"\nkeys = \"clicker\"\n",
                 "line 2: bad value for keys: 'clicker'"},
        ConfCase{"emptyTalk", "talk = \"\"\n", "line 1: bad value for talk: ''"},
        ConfCase{"flagAsWord", "unattended = yes\n",
                 "line 1: 'unattended' must be true or false, unquoted"},
        ConfCase{"flagQuoted", "lowQuality = \"true\"\n",
                 "line 1: 'lowQuality' must be true or false, unquoted"},
        ConfCase{"tickRateQuoted", "tickRate = \"60\"\n",
                 "line 1: 'tickRate' must be a whole number, unquoted"},
        ConfCase{"tickRateFraction", "tickRate = 60.5\n",
                 "line 1: 'tickRate' must be a whole number, unquoted"},
        ConfCase{"tickRateOutOfRange", "tickRate = 10001\n",
                 "line 1: bad value for tickRate: '10001'"},
        ConfCase{"tickRateNegative", "tickRate = -5\n", "line 1: bad value for tickRate: '-5'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults the TOML library finds itself: its words stand, on the right line.
TEST(ShowConf, TomlFaultsAreNamedWithTheirLine) {
    // The text and the start its message must have; the rest of the message is left open because
    // it comes from the library.
    struct Case {
        std::string text;
        const char* line;
    };
    for (const Case& c :
         {Case{"screen BEAMER\n", "line 1: "}, Case{"screen = \"A\"\nscreen = \"B\"\n", "line 2: "},
          Case{"# a\nscreen = \"HDMI-1\n", "line 2: "},
          Case{"keys = \"remote\"\nscreen = \"A\" \"B\"\n", "line 2: "}}) {
        std::vector<Setting> conf;
        std::string error;
        EXPECT_FALSE(parseShowConf(c.text, conf, error)) << c.text;
        // rfind with a start of 0 can only match at the very beginning, so a result of 0 means
        // that the message begins with the expected line number.
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
        // More than five characters must follow the line number, so a message without an
        // explanation fails.
        EXPECT_GT(error.size(), std::string(c.line).size() + 5) << error;
        // The advice about quotes belongs to a value that merely lacks them. On these texts it
        // would mislead, above all on the unclosed quote and the repeated key.
        EXPECT_EQ(error.find("write the value in quotes"), std::string::npos) << error;
    }
}

TEST(ShowConf, TheUsageNamesEveryKey) {
    EXPECT_NE(usageText("kiosk").find(
                  "show.conf (TOML; keys talk, screen, console, audioDevice, "
                  "keys, unattended, lowQuality, tickRate, videoOutput, remote, remoteBind, "
                  "remoteCert, remoteKey, osc, oscBind, oscFeedback, remotePin)"),
              std::string::npos)
        << usageText("kiosk");
}

// The fake's sound mixer lists "Fake Speakers" and "Fake Headphones"; its
// movie player "fake/speakers (Fake Speakers)" and "fake/hdmi (Fake HDMI)".
const std::string fakeDeviceLists = "Music and effects (pass the name as it stands):\n"
                                    "  Fake Speakers\n"
                                    "  Fake Headphones\n"
                                    "Movie sound (pass the name before the brackets or the "
                                    "description):\n"
                                    "  fake/speakers (Fake Speakers)\n"
                                    "  fake/hdmi (Fake HDMI)\n";

// The start for a run through runFront. The loops below call it again for each name, so that what
// one run left in the log is not counted for the next. The environment variable stays set for the
// rest of the process.
void freshFront() {
    setenv("XDG_CONFIG_HOME", "/nonexistent/velandor-test", 1); // no show.conf of the machine
    fake::reset();
    resetShowForTest();
    answerWindows();
}

TEST(AudioDevice, TheListingShowsBothLists) {
    freshFront();
    ::testing::internal::CaptureStdout();
    // Listing is a successful run of its own, hence 0; a refused command line gives 2.
    EXPECT_EQ(runFront({"--list-audio-devices"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), fakeDeviceLists);
}

// A name neither list knows would run the whole show silent: it is named with
// both lists, as --list-audio-devices prints them, and nothing opens.
TEST(AudioDevice, ANameNeitherKnowsIsRefusedBeforeAnyWindow) {
    for (const char* name : {"nosuch", "fake/hdmi (Fake HDMI)", "fake speakers", "Fake HDMI "}) {
        freshFront();
        fake::setExaminationLimit(20); // should the show start after all
        ::testing::internal::CaptureStderr();
        int code = loopEnded;
        runToExit([name, &code] { code = runFront({"--audio-device", name}); });
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << name;
        EXPECT_EQ(err, "presenter: no sound device '" + std::string(name) +
                           "'; the sound devices are:\n" + fakeDeviceLists);
        // Nothing but the settings file was asked for: no window, no device.
        EXPECT_EQ(fake::log(), std::vector<std::string>{"fileReadText " + showConfPath()}) << name;
    }
}

// A name one of the two knows is enough: the show runs and both are given it
// (the one that does not know it plays on its default device).
TEST(AudioDevice, ANameOneKnowsIsTaken) {
    // The first two are names of the sound mixer, the last two the name and the description of one
    // device of the movie player.
    for (const char* name : {"Fake Speakers", "Fake Headphones", "fake/hdmi", "Fake HDMI"}) {
        freshFront();
        fake::setExaminationLimit(20);
        ::testing::internal::CaptureStderr();
        // The show would run on without an end, so the fake stops it at the limit set above.
        // loopEnded therefore means that the start-up went through; a refusal would give another
        // code.
        int code = runToExit([name] { runFront({"--audio-device", name}); });
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, loopEnded) << name << ": " << err;
        // logIndexOf gives -1 for an entry that is not in the log, so 0 or more means that the
        // call was made with exactly this name.
        EXPECT_GE(fake::logIndexOf("soundSelectDevice " + std::string(name)), 0) << name;
        EXPECT_GE(fake::logIndexOf("movieSelectAudioDevice " + std::string(name)), 0) << name;
    }
}

// A chosen way of drawing reaches the player before the movies load; auto
// leaves the player to its own choice, from show.conf as well.
// The libraries' own messages are kept quiet unless --verbose or
// VELANDOR_DEBUG asks for them; the choice is made before any device starts.
TEST(LibraryChatter, QuietUnlessAskedFor) {
    struct Case {
        std::vector<std::string> words;
        const char* debug; // VELANDOR_DEBUG; null: not set
        bool shown;
    };
    const Case cases[] = {
        {{"--print-talk"}, nullptr, false}, {{"--verbose", "--print-talk"}, nullptr, true},
        {{"--print-talk"}, "1", true},      {{"--print-talk"}, "0", false},
        {{"--print-talk"}, "", false},      {{"--list-screens"}, "yes", true},
    };
    for (const Case& c : cases) {
        freshFront();
        if (c.debug) fake::setEnvironment("VELANDOR_DEBUG", c.debug);
        runFront(c.words);
        EXPECT_EQ(libraryChatterShown(), c.shown) << c.words[0] << " " << (c.debug ? c.debug : "-");
    }
    freshFront();
    fake::setEnvironment("VELANDOR_DEBUG", "1");
    fake::setExaminationLimit(20);
    EXPECT_EQ(runToExit([] { runFront({}); }), loopEnded);
    EXPECT_TRUE(libraryChatterShown());
    EXPECT_GE(fake::logIndexOf("soundInit"), 0);
}

// A chosen way of drawing reaches the player before the movies load; auto
// leaves the player to its own choice, from show.conf as well.
TEST(VideoOutput, TheChoiceReachesThePlayerBeforeTheLoads) {
    for (const char* name : {"gpu", "cpu"}) {
        freshFront();
        fake::setExaminationLimit(20);
        int code = runToExit([name] { runFront({"--video-output", name}); });
        EXPECT_EQ(code, loopEnded) << name;
        int chosen = fake::logIndexOf("movieChooseOutput " + std::string(name));
        // This check has to stand beside the next one: a choice that was never made has index -1,
        // which is also less than the index of the load.
        EXPECT_GE(chosen, 0) << name;
        EXPECT_LT(chosen, fake::logIndexOf("movieLoadStart 1 intro.mpg")) << name;
    }
    freshFront();
    fake::setExaminationLimit(20);
    EXPECT_EQ(runToExit([] { runFront({"--video-output", "auto"}); }), loopEnded);
    // For auto the player must not be told anything, so the entry has to be absent, not merely
    // come at the right time.
    EXPECT_EQ(fake::logIndexOf("movieChooseOutput automatic"), -1);
    std::vector<Setting> conf;
    std::string error;
    ShowOptions o;
    ASSERT_TRUE(parseShowConf("videoOutput = \"cpu\"\n", conf, error) &&
                applySettings(conf, o, error))
        << error;
    // For show.conf only the record is checked; from there on the value takes the way that the
    // runs above have tested.
    EXPECT_EQ(o.videoOutput, MovieOutput::cpu);
}

// Two monitors as `xrandr --setmonitor` makes them, the second one primary.
const std::vector<Monitor> twoMonitors = {{"LEFT", 0, 0, 1024, 768, false},
                                          {"BEAMER", 1024, 0, 1280, 720, true}};

struct MonitorCase {
    std::vector<Monitor> monitors;
    const char* wanted;
    // An index into monitors, or -1 when nothing fits.
    int chosen;
};

class MonitorChoice : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorChoice, ByNameIndexOrPrimary) {
    EXPECT_EQ(chooseMonitor(GetParam().monitors, GetParam().wanted), GetParam().chosen);
}

// With no primary monitor an empty wish falls back to the first one, index 0.
const std::vector<Monitor> nonePrimary = {{"A", 0, 0, 800, 600, false},
                                          {"B", 800, 0, 800, 600, false}};
// The second monitor is named "0", which is also the index of the first. The name is tried before
// the index, so "0" chooses index 1 here.
const std::vector<Monitor> digitName = {{"A", 0, 0, 800, 600, false},
                                        {"0", 800, 0, 800, 600, false}};
// Under XWayland: RandR's names and the Wayland outputs' names beside them.
const std::vector<Monitor> xwayland = {{"XWAYLAND0", 0, 0, 1920, 1080, true, "eDP-1"},
                                       {"XWAYLAND1", 1920, 0, 1280, 720, false, "HDMI-A-1"}};

// An empty wish takes the primary monitor; any other is matched as an exact name, then as an
// index. With two monitors "2" is past the end and "-1" is no index, so both give -1 and do not
// fall back to the primary. Without monitors even the empty wish gives -1. Under XWayland either
// of a monitor's two names will do, and case counts in both: "hdmi-a-1" finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorChoice,
    ::testing::Values(MonitorCase{twoMonitors, "", 1}, MonitorCase{nonePrimary, "", 0},
                      MonitorCase{twoMonitors, "LEFT", 0}, MonitorCase{twoMonitors, "BEAMER", 1},
                      MonitorCase{twoMonitors, "0", 0}, MonitorCase{twoMonitors, "1", 1},
                      MonitorCase{twoMonitors, "2", -1}, MonitorCase{twoMonitors, "beamer", -1},
                      MonitorCase{twoMonitors, "-1", -1}, MonitorCase{{}, "", -1},
                      MonitorCase{{}, "0", -1}, MonitorCase{digitName, "0", 1},
                      MonitorCase{xwayland, "HDMI-A-1", 1}, MonitorCase{xwayland, "eDP-1", 0},
                      MonitorCase{xwayland, "XWAYLAND1", 1}, MonitorCase{xwayland, "hdmi-a-1", -1},
                      MonitorCase{xwayland, "", 0}));

// The number in front is the index that --screen accepts, followed by size and position as
// WIDTHxHEIGHT+X+Y. When a monitor has a second name, that one leads and the first follows in
// brackets, as for xwayland[1].
TEST(MonitorChoice, ListedWithIndexNameSizeAndPosition) {
    EXPECT_EQ(monitorLine(1, twoMonitors[1]), "1: BEAMER 1280x720+1024+0 (primary)");
    EXPECT_EQ(monitorLine(0, twoMonitors[0]), "0: LEFT 1024x768+0+0");
    EXPECT_EQ(monitorLine(1, xwayland[1]), "1: HDMI-A-1 (XWAYLAND1) 1280x720+1920+0");
}
} // namespace

namespace {
// Unattended, the loop is paced unless a rate was given, 0 (unpaced) among them.
TEST(CommandLine, UnattendedPacesTheLoopUnlessARateIsGiven) {
    struct Case {
        std::vector<std::string> words;
        int rate;
    };
    // The third case is why applyDefaults gets the settings as well as the record: a given rate of
    // 0 and no rate at all both leave 0 in the record, yet only the missing one may be replaced by
    // unattendedTickRate. The last case shows that a rate also counts without --unattended.
    for (const Case& c :
         {Case{{}, 0}, Case{{"--unattended"}, unattendedTickRate},
          Case{{"--unattended", "--tick-rate", "0"}, 0},
          Case{{"--unattended", "--tick-rate", "250"}, 250}, Case{{"--tick-rate", "250"}, 250}}) {
        std::vector<Setting> given;
        std::string error;
        ShowOptions o;
        ASSERT_TRUE(commandLine(c.words, given, error) && applySettings(given, o, error)) << error;
        // Comes after applySettings because the default depends on what was set: whether the show
        // is unattended and whether a rate was among the settings.
        applyDefaults(given, o);
        EXPECT_EQ(o.tickRate, c.rate) << c.words.size();
    }
}
} // namespace

namespace {
// The value of --mark is optional, unlike that of --talk or --screen. An empty markMovie therefore
// does not tell whether the option was given; only mark does.
TEST(CommandLine, MarkTakesAMovieOrNone) {
    Parsed alone = parse({"--mark"});
    ASSERT_TRUE(alone.ok) << alone.error;
    EXPECT_TRUE(alone.options.mark);
    EXPECT_EQ(alone.options.markMovie, "");
    // The word after --mark is taken as a movie only if it is not itself an option. Otherwise
    // "--talk" would become the movie and "talks/vortrag" would be refused as an unexpected
    // argument.
    Parsed beforeOption = parse({"--mark", "--talk", "talks/vortrag"});
    ASSERT_TRUE(beforeOption.ok) << beforeOption.error;
    EXPECT_TRUE(beforeOption.options.mark);
    EXPECT_EQ(beforeOption.options.markMovie, "");
    EXPECT_EQ(beforeOption.options.talkDir, "talks/vortrag");
    // Both forms must give the same record: the movie as the next word and the movie after an
    // equals sign.
    for (std::vector<std::string> words :
         {std::vector<std::string>{"--mark", "media/Vortrag.mp4"}, {"--mark=media/Vortrag.mp4"}}) {
        Parsed p = parse(words);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_TRUE(p.options.mark);
        EXPECT_EQ(p.options.markMovie, "media/Vortrag.mp4");
    }
    EXPECT_FALSE(parse({}).options.mark);
}
} // namespace
