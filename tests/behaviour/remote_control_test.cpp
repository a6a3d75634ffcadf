// The room's remote controls as the show sees them: each command enters as the
// key it stands for and acts in the next tick, also without the keyboard focus;
// the same command twice within 150 ms counts once; the state they are told,
// only when it changed; nothing starts unless asked for; the console shows the PIN.
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "playback/presenter_keys.h"
#include "show/hold_table.h"
#include "show/options.h"
#include "show/remote_pairing.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "talk/talk_clock.h"
#include "tests/behaviour/show_fixture.h"
#include "venue/remote_control.h"

namespace {
struct CommandCase {
    const char* name;
    RemoteCommand command;
    int targetAfter;
    int black;
    float music;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoteTest : public ShowTest {
  protected:
    void SetUp() override {
        ShowTest::SetUp();
        options.remotePort = defaultRemotePort;
        options.oscPort = 9000;
        startRemoteControls();
        show.targetHold = 4;
        show.currentFrame = 1100;
        show.musicLevelFactor = 0.5f;
    }
};

class RemoteCommands : public RemoteTest,
                       public ::testing::WithParamInterface<std::tuple<CommandCase, bool>> {};

// The command is taken at the end of one tick and acts in the keys of the next,
// from the page or from the desk alike.
TEST_P(RemoteCommands, ActAsTheirKeysInTheNextTick) {
    const auto& [c, fromDesk] = GetParam();
    fake::setKeyboardFocus(false); // the speaker's laptop shows something else
    if (fromDesk)
        fake::oscSend(c.command);
    else
        fake::remoteSend(c.command);
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 4);
    remoteControlStep();
    EXPECT_EQ(show.targetHold, 4); // nothing of the show changed in the network's step
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, c.targetAfter);
    EXPECT_EQ(show.screenBlack, c.black);
    EXPECT_FLOAT_EQ(show.musicLevelFactor, c.music);
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, c.targetAfter); // once
}

const CommandCase commandCases[] = {
    {"Next", {RemoteKind::next, 0}, 5, 0, 0.5f},
    {"Back", {RemoteKind::back, 0}, 3, 0, 0.5f},
    {"Black", {RemoteKind::black, 0}, 4, 1, 0.5f},
    {"Quiet", {RemoteKind::quiet, 0}, 4, 0, 0.1f},
    {"Normal", {RemoteKind::normal, 0}, 4, 0, 1.0f},
    {"HoldSeven", {RemoteKind::hold, 7}, 7, 0, 0.5f},
    {"HoldZero", {RemoteKind::hold, 0}, 0, 0, 0.5f},
    {"HoldTwentyFive", {RemoteKind::hold, 25}, 25, 0, 0.5f},
    {"HoldWithoutAHoldDoesNothing", {RemoteKind::hold, 60}, 4, 0, 0.5f},
};
INSTANTIATE_TEST_SUITE_P(Commands, RemoteCommands,
                         ::testing::Combine(::testing::ValuesIn(commandCases), ::testing::Bool()));

TEST_F(RemoteTest, BackOnTheKeyPathMovesTheMovieAsBackspaceDoes) {
    fake::remoteSend({RemoteKind::back, 0});
    remoteControlStep();
    presenterKeysStep();
    EXPECT_EQ(show.currentFrame, holdSlot(3).frame - backLeadFrames);
}

struct RepeatCase {
    const char* name;
    RemoteCommand second;
    int gapMs;
    int targetAfter;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoteRepeats : public RemoteTest, public ::testing::WithParamInterface<RepeatCase> {};

// A Next, then the second command gapMs later, each taken in a tick of its own.
TEST_P(RemoteRepeats, TheSameCommandWithin150msCountsOnce) {
    const RepeatCase& c = GetParam();
    fake::remoteSend({RemoteKind::next, 0});
    remoteControlStep();
    presenterKeysStep();
    fake::advanceClock(c.gapMs);
    fake::oscSend(c.second);
    remoteControlStep();
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, c.targetAfter);
}

const RepeatCase repeatCases[] = {
    {"DoubleTap", {RemoteKind::next, 0}, 100, 5},
    {"JustWithin", {RemoteKind::next, 0}, remoteRepeatMs - 1, 5},
    {"TwoPresses", {RemoteKind::next, 0}, remoteRepeatMs, 6},
    {"AnotherCommandCounts", {RemoteKind::back, 0}, 20, 4},
    {"AnotherHoldCounts", {RemoteKind::hold, 9}, 20, 9},
};
INSTANTIATE_TEST_SUITE_P(Repeats, RemoteRepeats, ::testing::ValuesIn(repeatCases));

TEST_F(RemoteTest, TwoCommandsInOneTickBothCountWhenTheyDiffer) {
    fake::remoteSend({RemoteKind::black, 0});
    fake::remoteSend({RemoteKind::quiet, 0});
    fake::remoteSend({RemoteKind::quiet, 0}); // the same again at once: once
    remoteControlStep();
    presenterKeysStep();
    EXPECT_EQ(show.screenBlack, 1);
    EXPECT_FLOAT_EQ(show.musicLevelFactor, 0.1f);
    EXPECT_EQ(fake::logStartingWith("inputInjectKey").size(), 2u);
}

// The hold, the next hold with their labels, the elapsed seconds and the black
// screen, sent once per change to both remotes.
TEST_F(RemoteTest, TheStateIsToldWhenItChanges) {
    ASSERT_EQ(fake::remotePublished().size(), 1u); // at start-up, as it stood
    EXPECT_EQ(fake::remotePublished().back().hold, 0);
    show.activeHold = 4;
    show.mainStarted = 1;
    show.mainStartAt = clockNow();
    remoteControlStep();
    ASSERT_EQ(fake::remotePublished().size(), 2u);
    RemoteStatus told = fake::remotePublished().back();
    RemoteStatus expected{4, holdSlot(4).label, 5, holdSlot(5).label, 0, 0};
    for (int i = 0; i < 26; ++i)
        expected.holds.push_back(holdSlot(i).label);
    EXPECT_EQ(told, expected);
    EXPECT_EQ(fake::oscPublished(), fake::remotePublished());
    remoteControlStep();
    EXPECT_EQ(fake::remotePublished().size(), 2u); // nothing new
    fake::advanceClock(1000);
    show.screenBlack = 1;
    remoteControlStep();
    ASSERT_EQ(fake::remotePublished().size(), 3u);
    EXPECT_EQ(fake::remotePublished().back().elapsedSeconds, 1);
    EXPECT_EQ(fake::remotePublished().back().black, 1);
}

// The page's picture of the next hold is its still, handed over on the main
// thread once that still is ready, and again each time the next hold changes;
// the page alone asks for the stills when no console runs.
TEST_F(RemoteTest, TheNextHoldsStillIsPublishedOnceReady) {
    show.mainStartAt = clockNow(); // the talk's movie runs: no console, so the page asks
    show.activeHold = 4;
    remoteControlStep();
    ASSERT_EQ(fake::logStartingWith("stillsMake").size(), 1u);
    EXPECT_EQ(fake::stillFrames()[5], holdSlot(5).frame);
    EXPECT_TRUE(fake::remotePictures().empty()); // still 5 is not ready
    EXPECT_EQ(fake::remotePublished().back().picture, -1);
    fake::setStillReady(6, true);
    remoteControlStep();
    EXPECT_TRUE(fake::remotePictures().empty()); // only the next hold's counts
    fake::setStillReady(5, true);
    remoteControlStep();
    EXPECT_EQ(fake::remotePictures(), std::vector<int32_t>{5});
    EXPECT_EQ(fake::remotePublished().back().picture, 5);
    size_t told = fake::remotePublished().size();
    remoteControlStep();
    EXPECT_EQ(fake::remotePictures().size(), 1u); // nothing new
    EXPECT_EQ(fake::remotePublished().size(), told);
    show.activeHold = 5;
    remoteControlStep();
    EXPECT_EQ(fake::remotePictures(), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(fake::remotePublished().back().picture, 6);
    show.activeHold = 6; // still 7 not ready: the page shows none
    remoteControlStep();
    EXPECT_EQ(fake::remotePictures(), (std::vector<int32_t>{5, 6, -1}));
    EXPECT_EQ(fake::remotePublished().back().picture, -1);
    EXPECT_EQ(fake::logStartingWith("stillsMake").size(), 1u);
    EXPECT_TRUE(fake::logStartingWith("remotePublishPicture").empty()); // none not ready
}

// The current hold's still, what the room sees, is handed over alike for
// GET /api/picture/current: once ready, again when the hold changes, none
// while the hold's still is not ready or the slot is empty.
TEST_F(RemoteTest, TheCurrentHoldsStillIsPublishedOnceReady) {
    show.mainStartAt = clockNow();
    show.activeHold = 4;
    remoteControlStep();
    EXPECT_TRUE(fake::remoteCurrentPictures().empty()); // still 4 is not ready
    fake::setStillReady(5, true);
    remoteControlStep();
    EXPECT_TRUE(fake::remoteCurrentPictures().empty()); // only the current hold's counts
    fake::setStillReady(4, true);
    remoteControlStep();
    remoteControlStep();
    EXPECT_EQ(fake::remoteCurrentPictures(), std::vector<int32_t>{4});
    show.activeHold = 5;
    remoteControlStep();
    show.activeHold = 6; // still 6 not ready
    remoteControlStep();
    int empty = 0;
    while (holdSlot(empty).active == 1)
        ++empty;
    fake::setStillReady(empty, true);
    show.activeHold = empty; // no hold there: no picture
    remoteControlStep();
    EXPECT_EQ(fake::remoteCurrentPictures(), (std::vector<int32_t>{4, 5, -1}));
    EXPECT_EQ(fake::remotePictures(), (std::vector<int32_t>{5, -1}));   // the next hold's, apart
    EXPECT_TRUE(fake::logStartingWith("remotePublishPicture").empty()); // none not ready
}

TEST_F(RemoteTest, TheLastHoldHasNoNextAndAnEmptySlotIsNoHold) {
    int last = 0;
    while (holdSlot(last + 1).active == 1)
        ++last;
    show.activeHold = last;
    remoteControlStep();
    EXPECT_EQ(fake::remotePublished().back().nextHold, -1);
    EXPECT_EQ(fake::remotePublished().back().nextLabel, "");
    show.activeHold = last + 1;
    remoteControlStep();
    EXPECT_EQ(fake::remotePublished().back().hold, -1);
}

// Stills are frames of the talk's movie: none is asked for before it started.
TEST_F(ShowTest, ThePageAsksForStillsOnceTheTalksMovieStarted) {
    options.remotePort = defaultRemotePort;
    show.mainStarted = 0;
    startRemoteControls();
    remoteControlStep();
    EXPECT_TRUE(fake::logStartingWith("stillsMake").empty());
    show.mainStarted = 1;
    remoteControlStep();
    remoteControlStep();
    EXPECT_EQ(fake::logStartingWith("stillsMake").size(), 1u);
}

TEST_F(ShowTest, NoRemoteControlUnlessAskedFor) {
    startRemoteControls();
    EXPECT_TRUE(fake::logStartingWith("remoteStart").empty());
    EXPECT_TRUE(fake::logStartingWith("oscStart").empty());
    fake::remoteSend({RemoteKind::next, 0});
    show.mainStarted = 1;
    fake::setStillReady(1, true);
    remoteControlStep();
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 0);
    EXPECT_TRUE(fake::logStartingWith("stillsMake").empty());
    EXPECT_TRUE(fake::remotePictures().empty());
}

// The desk is told no picture and needs no stills.
TEST_F(ShowTest, TheDeskAloneMakesNoStills) {
    options.oscPort = 9000;
    startRemoteControls();
    show.mainStarted = 1;
    fake::setStillReady(1, true);
    remoteControlStep();
    EXPECT_TRUE(fake::logStartingWith("stillsMake").empty());
    EXPECT_TRUE(fake::remotePictures().empty());
    EXPECT_EQ(fake::oscPublished().back().picture, -1);
}

TEST_F(ShowTest, AListenerThatCannotStartLeavesTheShowWithoutIt) {
    options.remotePort = defaultRemotePort;
    fake::failRemoteStart(true);
    startRemoteControls();
    EXPECT_EQ(fake::logStartingWith("remoteStart"), std::vector<std::string>{"remoteStart 8780"});
    fake::remoteSend({RemoteKind::next, 0});
    remoteControlStep();
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 0);
}

TEST_F(ShowTest, OptionsNameThePortsAndDefaults) {
    struct Case {
        std::vector<std::string> words;
        int remotePort, oscPort;
    };
    for (const Case& c : {Case{{"--remote"}, 8780, 0}, Case{{"--remote", "9001"}, 9001, 0},
                          Case{{"--remote=9002", "--osc", "7000"}, 9002, 7000}}) {
        std::vector<Setting> given;
        std::string error;
        std::vector<std::string> argv = {"presenter"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        std::vector<char*> pointers;
        for (std::string& w : argv)
            pointers.push_back(w.data());
        ASSERT_TRUE(parseCommandLine(int(pointers.size()), pointers.data(), given, error)) << error;
        ShowOptions o;
        ASSERT_TRUE(applySettings(given, o, error)) << error;
        EXPECT_EQ(o.remotePort, c.remotePort);
        EXPECT_EQ(o.oscPort, c.oscPort);
    }
    std::vector<Setting> given;
    std::string error;
    EXPECT_TRUE(parseShowConf("remote = 8781\nremoteBind = \"127.0.0.1\"\nosc = 9000\n"
                              "oscFeedback = \"127.0.0.1:9001\"\n",
                              given, error))
        << error;
    ShowOptions o;
    ASSERT_TRUE(applySettings(given, o, error));
    EXPECT_EQ(o.remotePort, 8781);
    EXPECT_EQ(o.remoteBind, "127.0.0.1");
    EXPECT_EQ(o.oscFeedback, "127.0.0.1:9001");
    EXPECT_FALSE(parseShowConf("osc = 70000\n", given, error));
}
} // namespace

namespace {
bool consoleDrew(const std::string& text) {
    for (const std::string& entry : fake::console().lastTexts)
        if (entry.size() >= text.size() &&
            entry.compare(entry.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

// The PIN and the address (as text and as a code) on the speaker's console only.
TEST_F(RemoteTest, TheConsoleShowsThePinAndTheAddress) {
    fake::setMonitors({{"LEFT", 0, 0, 1024, 768, false}, {"BEAMER", 1024, 0, 1280, 720, true}});
    options.console = "LEFT";
    chooseConsoleMonitor();
    consoleStep();
    EXPECT_TRUE(consoleDrew(std::string("PIN ") + fake::fakeRemotePin));
    EXPECT_TRUE(consoleDrew(fake::fakeRemoteUrl));
    int darkModules = 0;
    for (const std::string& fill : fake::console().lastFills)
        if (fill.size() > 6 && fill.substr(fill.size() - 6) == " 0 0 0") ++darkModules;
    EXPECT_GT(darkModules, 20); // the fake code's diagonal, one rectangle per module
}
} // namespace

// The current hold's notes, the remaining time that falls with the clock, the
// plan's behind, and a pause from the page that stops the countdown.
TEST_F(RemoteTest, NotesAndTheTalksClockAreTold) {
    talk.holds[4].notes = "Langsam sprechen";
    talk.holds[0].minutes = 1;
    talk.durationSeconds = 600;
    show.activeHold = 4;
    show.mainStarted = 1;
    show.mainStartAt = clockNow();
    startTalkClock(clockNow(), 0);
    remoteControlStep();
    RemoteStatus told = fake::remotePublished().back();
    EXPECT_EQ(told.notes, "Langsam sprechen");
    EXPECT_EQ(told.hasRemaining, 1);
    EXPECT_EQ(told.remainingSeconds, 600);
    EXPECT_EQ(told.hasBehind, 1);
    EXPECT_EQ(told.behindSeconds, -60); // hold 4 is planned at 1:00
    EXPECT_EQ(told.clockPaused, 0);
    fake::advanceClock(61500);
    remoteControlStep();
    told = fake::remotePublished().back();
    EXPECT_EQ(told.remainingSeconds, 539);
    EXPECT_EQ(told.behindSeconds, 1);
    EXPECT_EQ(fake::oscPublished().back(), told);
    fake::remoteSend(RemoteCommand{RemoteKind::pause, 0});
    remoteControlStep();
    presenterKeysStep();
    remoteControlStep();
    EXPECT_EQ(fake::remotePublished().back().clockPaused, 1);
    fake::advanceClock(30000);
    remoteControlStep();
    EXPECT_EQ(fake::remotePublished().back().remainingSeconds, 539);
}

namespace {
// Where the PIN goes: attended, the terminal and the console; unattended,
// never standard error: the user's own from show.conf, or the file the
// listener keeps.
TEST_F(ShowTest, ThePinGoesWhereItBelongs) {
    struct Case {
        const char* name;
        bool unattended;
        const char* remotePin;
        bool toFile, onStderr, onConsole;
        const char* told;
    };
    const Case cases[] = {
        {"attended", false, "", false, true, true, "remote control: PIN "},
        {"unattended", true, "", true, false, false, fake::fakeRemotePinFile},
        {"unattended, own PIN", true, "1357913579", false, false, false, "show.conf's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options = ShowOptions{};
        options.remotePort = defaultRemotePort;
        options.unattended = c.unattended;
        options.remotePin = c.remotePin;
        ::testing::internal::CaptureStderr();
        startRemoteControls();
        std::string err = ::testing::internal::GetCapturedStderr();
        const RemoteListen& asked = fake::remoteListenGiven();
        EXPECT_EQ(asked.pinToFile, c.toFile);
        EXPECT_EQ(asked.pin, c.remotePin);
        std::string pin = *c.remotePin ? c.remotePin : fake::fakeRemotePin;
        EXPECT_EQ(err.find(pin) != std::string::npos, c.onStderr) << err;
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
        EXPECT_EQ(remotePairingShown.pin.empty(), !c.onConsole);
    }
}

// A PIN replaced by the listener is shown where the old one was; the bound
// of paired devices, on the console once it is reached.
TEST_F(RemoteTest, AReplacedPinAndTheBoundOfDevicesAreShown) {
    fake::setMonitors({{"LEFT", 0, 0, 1024, 768, false}, {"BEAMER", 1024, 0, 1280, 720, true}});
    options.console = "LEFT";
    chooseConsoleMonitor();
    fake::remotePairingChange("9876543210", false);
    ::testing::internal::CaptureStderr();
    remoteControlStep();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the new PIN is 9876543210"), std::string::npos) << err;
    consoleStep();
    EXPECT_TRUE(consoleDrew("PIN 9876543210"));
    EXPECT_FALSE(consoleDrew(i18nText(consoleRemoteFullText)));
    fake::remotePairingChange("9876543210", true);
    remoteControlStep();
    consoleStep();
    EXPECT_TRUE(consoleDrew(i18nText(consoleRemoteFullText)));
}

// A PIN in show.conf must be ten digits, and only there: no command line carries it.
TEST_F(ShowTest, TheOwnPinIsTenDigitsAndNoCommandLineOption) {
    std::vector<Setting> given;
    std::string error;
    EXPECT_TRUE(parseShowConf("remotePin = \"0123456789\"\n", given, error)) << error;
    ShowOptions o;
    ASSERT_TRUE(applySettings(given, o, error));
    EXPECT_EQ(o.remotePin, "0123456789");
    for (const char* bad : {"123456", "01234567890", "01234x6789", ""}) {
        given.clear();
        EXPECT_FALSE(parseShowConf(std::string("remotePin = \"") + bad + "\"\n", given, error))
            << bad;
    }
    const char* argv[] = {"presenter", "--remote-pin", "0123456789"};
    given.clear();
    EXPECT_FALSE(parseCommandLine(3, const_cast<char* const*>(argv), given, error));
    EXPECT_EQ(usageText("presenter").find("remotePin\n"), std::string::npos);
    EXPECT_EQ(usageText("presenter").find("--remote-pin"), std::string::npos);
}
} // namespace
