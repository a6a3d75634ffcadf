// The start-up sequence, its failure rows, the intro phase and the start of
// the main movie, driven through runShow on the fake platform.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/input.h"
#include "shell/startup.h"
#include "show/hold_table.h"
#include "show/options.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
// A machine with a 2 s intro (50 frames) and 10 ms per keyboard examination.
void freshMachine() {
    fake::reset();
    resetShowForTest();
    answerWindows();
    fake::setMovieForm("intro.mpg", 25, 50);
    fake::setAutoAdvance(10);
    fake::setClock(5000);
}

bool startsWithAny(const std::string& entry, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (entry.rfind(prefix, 0) == 0) return true;
    return false;
}

// The show's own calls: without the per-tick examinations and queries and
// without the launcher window's calls.
std::vector<std::string> withoutTicks(const std::vector<std::string>& log) {
    std::vector<std::string> kept;
    for (const std::string& entry : log) {
        if (entry == "inputKeyboardRefresh" || entry == "inputMouseRefresh") continue;
        if (startsWithAny(entry, {"window", "control", "thread", "file", "systemSound", "service",
                                  "loopWait"}))
            continue;
        if (entry.rfind("movieQuery", 0) == 0 || entry.rfind("movieResume", 0) == 0) continue;
        kept.push_back(entry);
    }
    return kept;
}

// The chosen monitor: the display covers it and the finale's desktop is its part,
// both settled before the launcher opens; the sound device is chosen for the
// mixer and the movies before either starts.
TEST(StartUp, TheChosenMonitorAndSoundDevice) {
    struct Case {
        const char* screen;
        const char* area;
        const char* capture;
    };
    for (Case c :
         {Case{"", "displaySetArea 1024 0 1280 720", "imageCaptureDesktopArea 0 1024 0 1280 720"},
          Case{"LEFT", "displaySetArea 0 0 1024 768", "imageCaptureDesktopArea 0 0 0 1024 768"}}) {
        freshMachine();
        fake::setMonitors({{"LEFT", 0, 0, 1024, 768, false}, {"BEAMER", 1024, 0, 1280, 720, true}});
        options.audioDevice = "Hall PA";
        options.screen = c.screen;
        EXPECT_EQ(runShowFor(50), loopEnded);
        int area = fake::logIndexOf(c.area);
        int capture = fake::logIndexOf(c.capture);
        EXPECT_GE(area, 0) << c.screen;
        EXPECT_GT(capture, area) << c.screen;
        EXPECT_LT(capture, fake::logIndexOf("windowOpen 0 360 248 650 373 3D Velandor."));
        EXPECT_EQ(fake::logIndexOf("imageCaptureDesktop 0"), -1);
        int soundDevice = fake::logIndexOf("soundSelectDevice Hall PA");
        int movieDevice = fake::logIndexOf("movieSelectAudioDevice Hall PA");
        EXPECT_GE(soundDevice, 0);
        EXPECT_LT(soundDevice, fake::logIndexOf("soundInit"));
        EXPECT_GE(movieDevice, 0);
        EXPECT_LT(movieDevice, fake::logIndexOf("movieLoadStart 1 intro.mpg"));
    }
}

TEST(StartUp, CallsInOrderUpToTheMainLoop) {
    freshMachine();
    EXPECT_EQ(runShowFor(300), loopEnded);
    std::vector<std::string> expected = {
        "processStart",
        "fontLoad 0 Arial 12",
        "imageCaptureDesktop 0",
        "displayInit",
        "inputMouseInit",
        "inputKeyboardInit",
        "movieInit",
        "sprite3dInit",
        "soundInit",
        "displayOpen 1024 768 32 3D Velandor",
        "movieLoadStart 1 intro.mpg", // both movies load while the sounds do
        "movieLoadStart 0 Cinematics.avi",
        "soundLoad 4 GFX\\ende.ogg",
        "soundLoad 5 GFX\\explode.ogg",
        "soundSetVolume 4 60",
        "soundSetVolume 5 60",
        "soundLoad -1 background01.ogg",
        "soundSetVolume 100 0",
        "soundLoad -1 GFX\\background_2.ogg",
        "soundSetVolume 101 0",
        "soundLoad -1 GFX\\background_3.ogg",
        "soundSetVolume 102 0",
        "soundLoad -1 GFX\\background_4_lang.ogg",
        "soundSetVolume 103 0",
        "movieLoadWait 1",
        "movieLoadWait 0",
        "moviePlace 0 0 0 1024 768",
        "moviePlace 1 0 0 1024 768",
        "movieSetAudio 1 100 0",
        "moviePlay 1",
        "movieStop 1",
        "movieRelease 1",  // the intro is never shown again
        "soundPlay 100 1", // the first tick of the main loop starts cue 1
    };
    std::vector<std::string> seen = withoutTicks(fake::log());
    seen.resize(std::min(seen.size(), expected.size()));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(fake::logIndexOf("moviePlay 0"), -1); // still in the 2300 ms gap
    int launcherOpened = -1;
    for (int i = 0; i < int(fake::log().size()) && launcherOpened < 0; ++i)
        if (fake::log()[i].rfind("windowOpen 0 ", 0) == 0) launcherOpened = i;
    if (launcherOpened >= 0) { // the launcher runs between the snapshot and the devices
        EXPECT_GT(launcherOpened, fake::logIndexOf("imageCaptureDesktop 0"));
        EXPECT_LT(launcherOpened, fake::logIndexOf("displayInit"));
    }
    EXPECT_EQ(fake::display().title, "3D Velandor");
    EXPECT_TRUE(fake::fontLoaded(0));
}

TEST(StartUp, TablesAndStateAsTheShowBegins) {
    freshMachine();
    runShowFor(1);
    EXPECT_EQ(show.holdLimit, 100);
    EXPECT_EQ(show.targetHold, 0);
    EXPECT_EQ(show.currentFrame, 0);
    EXPECT_FLOAT_EQ(show.musicLevelFactor, 1.0f);
    EXPECT_EQ(show.screenWidth, 1024);
    EXPECT_EQ(show.screenHeight, 768);
    EXPECT_EQ(show.overlayVisible, 0);
    EXPECT_EQ(show.holdReached, 0);
    EXPECT_EQ(show.advanceStage, AdvanceStage::idle);
    EXPECT_EQ(show.advanceDeadline, 0);
    const int frames[] = {749,  855,  941,  1021, 1100, 1202, 1609, 1658, 1696,
                          1770, 1889, 2015, 2087, 2148, 2184, 2227, 2305, 2330,
                          2359, 2379, 2403, 2447, 2477, 2511, 3396, 3403};
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(holdSlot(i).active, i < 26 ? 1 : 0) << i;
        EXPECT_EQ(holdSlot(i).frame, i < 26 ? frames[i] : 0) << i;
    }
    EXPECT_EQ(holdSlot(2).label, "Atomhüllemodell");
    EXPECT_EQ(holdSlot(23).label, "Techniken");
    EXPECT_EQ(musicCueCount(), 4);
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
}

// The intro plays to its end; the main movie starts in the first tick whose
// clock is past the stop time plus 2300 ms.
TEST(StartUp, MainMovieStartsOnceWhenTheGapHasPassed) {
    freshMachine();
    fake::setAutoAdvance(1);
    EXPECT_EQ(runShowFor(6000), loopEnded);
    int stop = fake::logIndexOf("movieStop 1");
    int play = fake::logIndexOf("moviePlay 0");
    ASSERT_GT(stop, 0);
    ASSERT_GT(play, stop);
    const auto& log = fake::log();
    int ticksBefore =
        int(std::count(log.begin() + stop, log.begin() + play, "inputKeyboardRefresh"));
    EXPECT_EQ(ticksBefore, 2301);
    EXPECT_EQ(fake::logStartingWith("moviePlay 0").size(), 1u);
    EXPECT_EQ(show.mainStarted, 1);
    EXPECT_EQ(fake::movie(1).mode, fake::MovieMode::stopped);
    // The intro ended because a query after a later frame found it stopped.
    int lastIntroQuery = -1;
    for (int i = 0; i < stop; ++i)
        if (log[i].rfind("movieQuery 1", 0) == 0) lastIntroQuery = i;
    EXPECT_EQ(log[lastIntroQuery], "movieQuery 1 = 0");
}

TEST(StartUp, EscapeDuringTheIntroOnlySkipsIt) {
    freshMachine();
    fake::setMovieForm("intro.mpg", 25, 5000);
    fake::scriptIdleExaminations(20);
    fake::tapKeys({key::escape});
    EXPECT_EQ(runShowFor(400), loopEnded);
    int stop = fake::logIndexOf("movieStop 1");
    ASSERT_GT(stop, 0);
    const auto& log = fake::log();
    EXPECT_EQ(std::count(log.begin(), log.begin() + stop, "inputKeyboardRefresh"), 22);
    EXPECT_EQ(fake::logIndexOf("processExit 0"), -1);
    EXPECT_GT(fake::logIndexOf("moviePlay 0"), stop); // 2300 ms later
}

TEST(StartUp, WithoutAnIntroThePhaseLastsUntilEscape) {
    freshMachine();
    fake::failures().loads.insert("intro.mpg");
    fake::scriptIdleExaminations(200);
    fake::tapKeys({key::escape});
    EXPECT_EQ(runShowFor(600), loopEnded);
    const auto& log = fake::log();
    int stop = fake::logIndexOf("movieStop 1");
    EXPECT_EQ(std::count(log.begin(), log.begin() + stop, "inputKeyboardRefresh"), 202);
}

// Released only after the intro has ended by itself: the main loop's key step
// sees it and the show ends (frame 0, no finale).
TEST(StartUp, EscapeReleasedAfterTheIntroEndedLeavesTheShow) {
    freshMachine();
    fake::scriptExamination({{key::escape}, {}});
    fake::scriptIdleExaminations(300); // held past the intro's end (200 examinations)
    fake::scriptExamination({{}, {key::escape}});
    EXPECT_EQ(runShowFor(1000), 0);
    const auto& log = fake::log();
    EXPECT_LT(fake::logIndexOf("movieStop 1"), fake::logIndexOf("processExit 0"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "inputKeyboardRefresh"), 302);
    EXPECT_EQ(fake::logStartingWith("movieRelease"),
              (std::vector<std::string>{"movieRelease 1", "movieRelease 0"}));
    EXPECT_EQ(fake::logStartingWith("displayClose"), std::vector<std::string>{"displayClose"});
}

struct FailureCase {
    const char* name;
    void (*fail)(fake::Failures&);
    const char* lastCallBefore; // the call that failed
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceFailure : public ::testing::TestWithParam<FailureCase> {};

// A failure is no success: exit code 1, so a service manager restarts the show.
TEST_P(DeviceFailure, ErrorBoxThenEndShowWithExitCode1) {
    freshMachine();
    GetParam().fail(fake::failures());
    EXPECT_EQ(runShowFor(100), 1);
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::messageBoxes()[0].title, "error");
    EXPECT_EQ(fake::messageBoxes()[0].text,
              "konnte DirectX 9 nicht Initialisieren. evtl DirectX updaten.");
    EXPECT_EQ(fake::messageBoxes()[0].icon, MessageIcon::information);
    const auto& log = fake::log();
    int failed = fake::logIndexOf(GetParam().lastCallBefore);
    ASSERT_GE(failed, 0);
    EXPECT_EQ(log[failed + 1].rfind("windowMessageBox error / ", 0), 0u);
    EXPECT_EQ(log.back(), "processExit 1");
    EXPECT_EQ(fake::logStartingWith("movieLoad").size(), 0u);
    EXPECT_FALSE(fake::display().active);
}

const FailureCase failureCases[] = {
    {"Display", [](fake::Failures& f) { f.displayInit = true; }, "displayInit"},
    {"Mouse", [](fake::Failures& f) { f.inputMouseInit = true; }, "inputMouseInit"},
    {"Keyboard", [](fake::Failures& f) { f.inputKeyboardInit = true; }, "inputKeyboardInit"},
    {"MoviePlayback", [](fake::Failures& f) { f.movieInit = true; }, "movieInit"},
    {"Sprites3d", [](fake::Failures& f) { f.sprite3dInit = true; }, "sprite3dInit"},
    {"DisplayMode",
     [](fake::Failures& f) {
         f.displayOpen = true;
         f.soundInit = true; // no sound changes nothing here
     },
     "displayOpen 1024 768 32 3D Velandor"},
};

INSTANTIATE_TEST_SUITE_P(StartUp, DeviceFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, AFailedDeviceStopsTheDevicesAfterIt) {
    freshMachine();
    fake::failures().inputKeyboardInit = true;
    runShowFor(100);
    EXPECT_EQ(fake::logIndexOf("movieInit"), -1);
    EXPECT_EQ(fake::logIndexOf("sprite3dInit"), -1);
    EXPECT_EQ(fake::logIndexOf("soundInit"), -1);
    EXPECT_EQ(fake::logIndexOf("displayOpen 1024 768 32 3D Velandor"), -1);
}

TEST(StartUp, MissingMainMovieClosesTheDisplayBeforeItsMessage) {
    freshMachine();
    fake::failures().loads.insert("Cinematics.avi");
    EXPECT_EQ(runShowFor(100), 1);
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::messageBoxes()[0].title, "Velandor 3.0 -Error");
    EXPECT_EQ(fake::messageBoxes()[0].text, " konnte moviedatei nicht finden: Cinematics.avi");
    EXPECT_EQ(fake::messageBoxes()[0].icon, MessageIcon::none);
    int close = fake::logIndexOf("displayClose");
    int box = fake::logIndexOf("windowMessageBox Velandor 3.0 -Error /  konnte moviedatei nicht "
                               "finden: Cinematics.avi / none");
    EXPECT_GE(close, 0);
    EXPECT_LT(close, box);
    EXPECT_EQ(fake::log().back(), "processExit 1");
    EXPECT_EQ(fake::logIndexOf("moviePlay 1"), -1);
}

// The display takes the monitor's shape around the movie's picture, the main
// movie stands on the picture and the intro at its own shape within the display.
TEST(StartUp, TheMovieAtItsOwnShapeOnTheMonitorsShape) {
    struct Case {
        const char* name;
        int monitor[2], movie[2];          // width, height
        std::vector<std::string> expected; // displaySetSize and moviePlace, in order
    };
    const std::string wide = "displaySetSize 1365 768", tall = "displaySetSize 1365 1024";
    const Case cases[] = {
        {"4:3 on 4:3",
         {1024, 768},
         {1024, 768},
         {"moviePlace 0 0 0 1024 768", "moviePlace 1 0 0 1024 768"}},
        {"16:9 on 16:9",
         {1920, 1080},
         {1920, 1080},
         {wide, "moviePlace 0 0 0 1365 768", "moviePlace 1 170 0 1024 768"}},
        {"4:3 on 16:9",
         {1920, 1080},
         {1024, 768},
         {wide, "moviePlace 0 170 0 1024 768", "moviePlace 1 170 0 1024 768"}},
        {"16:9 on 4:3",
         {1024, 768},
         {1280, 720},
         {tall, "moviePlace 0 0 128 1365 768", "moviePlace 1 0 0 1365 1024"}},
    };
    for (const Case& c : cases) {
        freshMachine();
        fake::setScreenSize(c.monitor[0], c.monitor[1]);
        fake::setMovieShape("Cinematics.avi", c.movie[0], c.movie[1]);
        EXPECT_EQ(runShowFor(50), loopEnded) << c.name;
        EXPECT_EQ(fake::logStartingWithAny({"displaySetSize", "moviePlace"}), c.expected) << c.name;
        EXPECT_EQ(fake::display().width, show.screenWidth) << c.name;
        EXPECT_EQ(fake::display().height, show.screenHeight) << c.name;
    }
}

// The low-quality box (control 7) ticked before the start button.
void lowQualityChosen() {
    fake::onWindowWait([](int) {
        if (fake::windowOpenNow(1)) fake::queueWindowEvent({WindowEventKind::close, 1, 0});
        if (!fake::windowOpenNow(0) || fake::windowOpenNow(1)) return;
        fake::setControlValue(7, 1);
        fake::queueWindowEvent({WindowEventKind::control, 0, 0});
    });
}

TEST(StartUp, LowQualityOpensAt800x600WithTheSmallerMovie) {
    freshMachine();
    lowQualityChosen();
    EXPECT_EQ(runShowFor(10), loopEnded);
    EXPECT_GE(fake::logIndexOf("displayOpen 800 600 32 3D Velandor"), 0);
    EXPECT_GE(fake::logIndexOf("movieLoadStart 0 Cinematics 800600.avi"), 0);
    EXPECT_GE(fake::logIndexOf("moviePlace 0 0 0 800 600"), 0);
    EXPECT_GE(fake::logIndexOf("moviePlace 1 0 0 800 600"), 0);
}

TEST(StartUp, LowQualityMissingMovieNamesTheFileLookedFor) {
    freshMachine();
    lowQualityChosen();
    fake::failures().loads.insert("Cinematics 800600.avi");
    EXPECT_EQ(runShowFor(10), 1);
    ASSERT_FALSE(fake::messageBoxes().empty());
    EXPECT_EQ(fake::messageBoxes()[0].text,
              " konnte moviedatei nicht finden: Cinematics 800600.avi");
}

TEST(StartUp, WithoutSoundTheShowRunsSilent) {
    freshMachine();
    fake::failures().soundInit = true;
    EXPECT_EQ(runShowFor(1000), loopEnded);
    EXPECT_TRUE(fake::messageBoxes().empty());
    EXPECT_EQ(musicCueCount(), 0);
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
    EXPECT_GT(fake::logIndexOf("moviePlay 0"), 0);
    EXPECT_TRUE(fake::soundsPlaying().empty());
}
} // namespace

namespace {
bool anyEntryStartsWith(const std::string& prefix) {
    return !fake::logStartingWith(prefix).empty();
}

// Nobody at the screen: the show starts as if the start button had been
// clicked, with the quality of the option, and no preload copy is made.
TEST(Unattended, StartsWithoutLauncherOrPreload) {
    struct Case {
        bool lowQuality;
        const char* displayOpen;
        const char* mainLoad;
    };
    for (Case c :
         {Case{false, "displayOpen 1024 768 32 3D Velandor", "movieLoadStart 0 Cinematics.avi"},
          Case{true, "displayOpen 800 600 32 3D Velandor",
               "movieLoadStart 0 Cinematics 800600.avi"}}) {
        freshMachine();
        options.unattended = true;
        options.lowQuality = c.lowQuality;
        EXPECT_EQ(runShowFor(300), loopEnded);
        EXPECT_FALSE(anyEntryStartsWith("windowOpen")) << c.lowQuality;
        EXPECT_FALSE(anyEntryStartsWith("systemSound")) << c.lowQuality;
        EXPECT_EQ(fake::threadsStarted(), 0) << c.lowQuality;
        EXPECT_GE(fake::logIndexOf(c.displayOpen), 0) << c.lowQuality;
        EXPECT_GE(fake::logIndexOf(c.mainLoad), 0) << c.lowQuality;
    }
}

// The launcher's box starts ticked with --low-quality; the person may untick it.
TEST(StartUp, LowQualityOptionTicksTheLaunchersBox) {
    freshMachine();
    options.lowQuality = true;
    EXPECT_EQ(runShowFor(10), loopEnded);
    EXPECT_GE(fake::logIndexOf("windowSetControlValue 7 1"), 0);
    EXPECT_GE(fake::logIndexOf("displayOpen 800 600 32 3D Velandor"), 0);
}

struct UnattendedFailure {
    const char* name;
    void (*fail)(fake::Failures&);
    const char* line; // what standard error says
};

void PrintTo(const UnattendedFailure& c, std::ostream* os) {
    *os << c.name;
}

class UnattendedFailures : public ::testing::TestWithParam<UnattendedFailure> {};

// No box and no feedback window wait for a person: one line, exit code 1.
TEST_P(UnattendedFailures, OneLineAndExitCode1) {
    freshMachine();
    options.unattended = true;
    GetParam().fail(fake::failures());
    ::testing::internal::CaptureStderr();
    int code = runShowFor(100);
    std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(fake::messageBoxes().empty());
    EXPECT_FALSE(anyEntryStartsWith("windowOpen"));
    EXPECT_NE(told.find(GetParam().line), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_FALSE(fake::display().active);
}

const UnattendedFailure unattendedFailures[] = {
    {"NoDisplay", [](fake::Failures& f) { f.displayInit = true; },
     "error: konnte DirectX 9 nicht Initialisieren. evtl DirectX updaten.\n"},
    {"MainMovieMissing", [](fake::Failures& f) { f.loads.insert("Cinematics.avi"); },
     "Velandor 3.0 -Error: konnte moviedatei nicht finden: Cinematics.avi\n"},
};

INSTANTIATE_TEST_SUITE_P(Unattended, UnattendedFailures, ::testing::ValuesIn(unattendedFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// With a tick rate every pass of the intro and the main loop ends in one wait
// of at most a tick; unpaced, as by default, nothing waits.
TEST(StartUp, TheTickRatePacesTheIntroAndTheMainLoop) {
    for (int rate : {0, 1000, 50}) {
        freshMachine();
        options.tickRate = rate;
        EXPECT_EQ(runShowFor(400), loopEnded);
        std::vector<std::string> waits = fake::logStartingWith("loopWait");
        if (rate == 0) {
            EXPECT_TRUE(waits.empty());
            continue;
        }
        const auto& log = fake::log();
        int passes = int(std::count(log.begin(), log.end(), "inputKeyboardRefresh"));
        // Not after the intro's last pass (the intro has ended) nor after the
        // examination that hit the limit.
        EXPECT_EQ(int(waits.size()), passes - 2) << rate;
        EXPECT_EQ(waits.front(), "loopWait " + std::to_string(1000000 / rate)) << rate;
        EXPECT_LT(fake::logIndexOf(waits.front()), fake::logIndexOf("movieStop 1")) << rate;
    }
}
} // namespace
