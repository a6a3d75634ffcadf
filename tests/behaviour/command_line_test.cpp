// The command line, show.conf and the choice of monitor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "show/options.h"
#include "show/screens.h"
#include "show/talk.h"
#include "tests/behaviour/show_fixture.h"

namespace {
// Parses and applies a command line given as words after the program's name.
struct Parsed {
    bool ok;
    ShowOptions options;
    std::string error;
};

bool commandLine(std::vector<std::string> words, std::vector<Setting>& given, std::string& error) {
    words.insert(words.begin(), "presenter");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return parseCommandLine(int(words.size()), argv.data(), given, error);
}

Parsed parse(const std::vector<std::string>& words) {
    Parsed p{false, {}, ""};
    std::vector<Setting> given;
    p.ok = commandLine(words, given, p.error) && applySettings(given, p.options, p.error);
    return p;
}

TEST(CommandLine, EveryOptionReachesTheRecord) {
    Parsed p = parse({"--talk", "/talks/velandor", "--screen=BEAMER", "--audio-device",
                      "Wave File Writer", "--keys", "remote", "--list-screens",
                      "--list-audio-devices", "--check", "--print-talk", "--help", "--version",
                      "--unattended", "--low-quality", "--tick-rate", "1000"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.talkDir, "/talks/velandor");
    EXPECT_EQ(p.options.screen, "BEAMER");
    EXPECT_EQ(p.options.audioDevice, "Wave File Writer");
    EXPECT_EQ(p.options.keys, KeyProfile::remote);
    EXPECT_TRUE(p.options.listScreens && p.options.listAudioDevices && p.options.check &&
                p.options.printTalk && p.options.help && p.options.version);
    EXPECT_TRUE(p.options.unattended && p.options.lowQuality);
    EXPECT_EQ(p.options.tickRate, 1000);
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
}

struct BadLine {
    std::vector<std::string> words;
    const char* errorPart;
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsRefusedWithTheReason) {
    Parsed p = parse(GetParam().words);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find(GetParam().errorPart), std::string::npos) << p.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadLine{{"--bogus"}, "'--bogus'"}, BadLine{{"-x"}, "'-x'"},
                      BadLine{{"--screen"}, "missing value"},
                      BadLine{{"--keys", "clicker"}, "--keys: 'clicker'"},
                      BadLine{{"--keys="}, "--keys"}, BadLine{{"--talk="}, "--talk"},
                      BadLine{{"talkfolder"}, "unexpected argument: 'talkfolder'"},
                      BadLine{{"--check=yes"}, "'--check=yes'"},
                      BadLine{{"--tick-rate", "0"}, "--tick-rate: '0'"},
                      BadLine{{"--tick-rate", "20000"}, "--tick-rate: '20000'"},
                      BadLine{{"--tick-rate", "1e3"}, "--tick-rate: '1e3'"}));

TEST(CommandLine, TheUsageNamesEveryOption) {
    std::string usage = usageText("presenter");
    for (const char* option :
         {"--help", "--version", "--talk DIR", "--screen", "--audio-device", "--keys",
          "--list-screens", "--list-audio-devices", "--check", "--print-talk"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(ShowConf, SettingsAreReadAndTheCommandLineWins) {
    std::vector<Setting> conf;
    std::string error;
    ASSERT_TRUE(parseShowConf("# the venue\n\n screen = BEAMER \naudioDevice = Hall PA\n"
                              "keys = remote\ntalk = /talks/a\n",
                              conf, error))
        << error;
    ShowOptions o;
    ASSERT_TRUE(applySettings(conf, o, error));
    EXPECT_EQ(o.screen, "BEAMER");
    EXPECT_EQ(o.audioDevice, "Hall PA");
    EXPECT_EQ(o.keys, KeyProfile::remote);
    EXPECT_EQ(o.talkDir, "/talks/a");
    std::vector<Setting> given;
    ASSERT_TRUE(commandLine({"--screen", "1", "--keys", "standard"}, given, error));
    ASSERT_TRUE(applySettings(given, o, error));
    EXPECT_EQ(o.screen, "1");
    EXPECT_EQ(o.keys, KeyProfile::standard);
    EXPECT_EQ(o.audioDevice, "Hall PA"); // not on the command line: show.conf stands
}

struct BadConf {
    const char* text;
    const char* error;
};

class BadShowConf : public ::testing::TestWithParam<BadConf> {};

TEST_P(BadShowConf, NamesTheLine) {
    std::vector<Setting> conf;
    std::string error;
    EXPECT_FALSE(parseShowConf(GetParam().text, conf, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadShowConf,
    ::testing::Values(BadConf{"screen = A\nkeys = clicker\n", "line 2: bad value for keys"},
                      BadConf{"# ok\n\nscren = BEAMER\n",
                              "line 3: not a setting: 'scren = BEAMER'"},
                      BadConf{"screen BEAMER\n", "line 1: not a setting: 'screen BEAMER'"},
                      BadConf{"check = yes\n", "line 1: not a setting: 'check = yes'"},
                      BadConf{"talk =\n", "line 1: bad value for talk"}));

// The fake's sound mixer lists "Fake Speakers" and "Fake Headphones"; its
// movie player "fake/speakers (Fake Speakers)" and "fake/hdmi (Fake HDMI)".
const std::string fakeDeviceLists = "Music and effects (pass the name as it stands):\n"
                                    "  Fake Speakers\n"
                                    "  Fake Headphones\n"
                                    "Movie sound (pass the name before the brackets or the "
                                    "description):\n"
                                    "  fake/speakers (Fake Speakers)\n"
                                    "  fake/hdmi (Fake HDMI)\n";

void freshFront() {
    setenv("XDG_CONFIG_HOME", "/nonexistent/velandor-test", 1); // no show.conf of the machine
    fake::reset();
    options = ShowOptions{};
    talk = builtInTalk();
    answerWindows();
}

TEST(AudioDevice, TheListingShowsBothLists) {
    freshFront();
    ::testing::internal::CaptureStdout();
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
        EXPECT_EQ(fake::log(), std::vector<std::string>{}) << name;
    }
}

// A name one of the two knows is enough: the show runs and both are given it
// (the one that does not know it plays on its default device).
TEST(AudioDevice, ANameOneKnowsIsTaken) {
    for (const char* name : {"Fake Speakers", "Fake Headphones", "fake/hdmi", "Fake HDMI"}) {
        freshFront();
        fake::setExaminationLimit(20);
        ::testing::internal::CaptureStderr();
        int code = runToExit([name] { runFront({"--audio-device", name}); });
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, loopEnded) << name << ": " << err;
        EXPECT_GE(fake::logIndexOf("soundSelectDevice " + std::string(name)), 0) << name;
        EXPECT_GE(fake::logIndexOf("movieSelectAudioDevice " + std::string(name)), 0) << name;
    }
}

// Two monitors as `xrandr --setmonitor` makes them, the second one primary.
const std::vector<Monitor> twoMonitors = {{"LEFT", 0, 0, 1024, 768, false},
                                          {"BEAMER", 1024, 0, 1280, 720, true}};

struct MonitorCase {
    std::vector<Monitor> monitors;
    const char* wanted;
    int chosen;
};

class MonitorChoice : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorChoice, ByNameIndexOrPrimary) {
    EXPECT_EQ(chooseMonitor(GetParam().monitors, GetParam().wanted), GetParam().chosen);
}

const std::vector<Monitor> nonePrimary = {{"A", 0, 0, 800, 600, false},
                                          {"B", 800, 0, 800, 600, false}};
const std::vector<Monitor> digitName = {{"A", 0, 0, 800, 600, false},
                                        {"0", 800, 0, 800, 600, false}};

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorChoice,
    ::testing::Values(MonitorCase{twoMonitors, "", 1}, MonitorCase{nonePrimary, "", 0},
                      MonitorCase{twoMonitors, "LEFT", 0}, MonitorCase{twoMonitors, "BEAMER", 1},
                      MonitorCase{twoMonitors, "0", 0}, MonitorCase{twoMonitors, "1", 1},
                      MonitorCase{twoMonitors, "2", -1}, MonitorCase{twoMonitors, "beamer", -1},
                      MonitorCase{twoMonitors, "-1", -1}, MonitorCase{{}, "", -1},
                      MonitorCase{{}, "0", -1}, MonitorCase{digitName, "0", 1}));

TEST(MonitorChoice, ListedWithIndexNameSizeAndPosition) {
    EXPECT_EQ(monitorLine(1, twoMonitors[1]), "1: BEAMER 1280x720+1024+0 (primary)");
    EXPECT_EQ(monitorLine(0, twoMonitors[0]), "0: LEFT 1024x768+0+0");
}
} // namespace
