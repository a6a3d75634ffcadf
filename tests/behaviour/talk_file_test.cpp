// A talk folder's own talk.toml: bad files named with their line, the same
// show from the built-in talk and from a file with its numbers, an own talk's
// holds, keys, music and end.
#include <string>
#include <vector>

#include "authoring/preflight.h"
#include "finale/finale.h"
#include "overlay/overlay.h"
#include "platform/input.h"
#include "shell/launcher.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "talk/talk_file.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
// Lines 1 to 4 of every file below.
const std::string head = "title = \"Kurz\"\n"
                         "movie = \"Kurz.avi\"\n"
                         "end_frame = 335\n"
                         "finale_from_frame = 280\n";
const std::string lastHold = "[[hold]]\nframe = 345\n";

// The short talk the demo generator makes, as a speaker would write it.
const std::string shortTalk = "# a short talk\n"
                              "title = \"Kurzvortrag\"\n"
                              "movie = \"Kurz.avi\"\n"
                              "end_frame = 335\n"
                              "finale_from_frame = 280\n"
                              "zero_key_hold = 3\n"
                              "[[music]]\nframe = 0\nfile = \"music/anfang.ogg\"\nvolume = 40\n"
                              "[[music]]\nframe = 150\nfile = \"music/mitte.ogg\"\nvolume = 60\n"
                              "[[hold]]\nframe = 60\nlabel = \"Anfang\"\n"
                              "[[hold]]\nframe = 130\nlabel = \"Idee\"\n"
                              "[[hold]]\nframe = 200\nlabel = \"Beispiel\"\n"
                              "[[hold]]\nframe = 270\nlabel = \"Schluss\"\n"
                              "[[hold]]\nframe = 345\nlabel = \"Abspann-ende\"\n";

std::string holds(int count, int first, int step) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[[hold]]\nframe = " + std::to_string(first + i * step) + "\n";
    return text;
}

std::string cues(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[[music]]\nframe = " + std::to_string(i * 10) + "\nfile = \"m.ogg\"\nvolume = 5\n";
    return text;
}

// Reads talk.toml from the fake folder; "" when it was taken.
std::string faultOf(const std::string& text) {
    fake::addFile(talkFileName, text);
    Talk read;
    std::string fault;
    bool ok = readTalkFile(talkFileName, read, fault);
    EXPECT_EQ(ok, fault.empty());
    return fault;
}

// Every test starts from and leaves the built-in talk.
class TalkFile : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        resetShowForTest();
    }
    void TearDown() override { resetShowForTest(); }
};

struct BadFile {
    std::string text;
    std::string fault; // the whole message, "talk.toml:LINE: what"
};

// A German user reads the faults in German, the keys and the file's line as they are.
TEST_F(TalkFile, FaultsInTheUsersLanguage) {
    fake::setLanguage("de");
    const BadFile cases[] = {
        {head + "speed = 2\n" + lastHold, "talk.toml:5: unbekannter Schlüssel 'speed'"},
        {head + "[[hold]]\nframe = 345.5\n",
         "talk.toml:6: 'frame' in [[hold]] muss eine ganze Zahl sein"},
        {"movie = \"Kurz.avi\"\nend_frame = 335\nfinale_from_frame = 280\n" + lastHold,
         "talk.toml: 'title' fehlt"},
    };
    for (const BadFile& c : cases)
        EXPECT_EQ(faultOf(c.text), c.fault) << c.text;
}

TEST_F(TalkFile, BadFilesAreNamedWithTheirLine) {
    const BadFile cases[] = {
        {head + "speed = 2\n" + lastHold, "talk.toml:5: unknown key 'speed'"},
        {head + "[[hold]]\nframe = 345\nlength = 3\n",
         "talk.toml:7: unknown key 'length' in [[hold]]"},
        {head + lastHold + "[[slide]]\nframe = 3\n", "talk.toml:7: unknown key 'slide'"},
        {head + "[hold]\nframe = 345\n", "talk.toml:5: 'hold' must be tables written [[hold]]"},
        {"title = 5\n" + head.substr(head.find('\n') + 1) + lastHold,
         "talk.toml:1: 'title' must be a text"},
        {"title = \"Kurz\"\nmovie = \"Kurz.avi\"\nend_frame = \"335\"\nfinale_from_frame = 280\n" +
             lastHold,
         "talk.toml:3: 'end_frame' must be a whole number"},
        {head + "[[hold]]\nframe = 345.5\n",
         "talk.toml:6: 'frame' in [[hold]] must be a whole number"},
        {head + "[[hold]]\nframe = 345\nlabel = 3\n",
         "talk.toml:7: 'label' in [[hold]] must be a text"},
        {head + "[[hold]]\nframe = -5\n",
         "talk.toml:6: 'frame' in [[hold]] is -5, outside 0 to 2147483646"},
        {head + holds(2, 400, -50),
         "talk.toml:8: hold frame 350 after 400 (line 6): frames must rise"},
        {head + holds(2, 342, 3),
         "talk.toml:8: hold frame 345 after 342 (line 6): holds must lie more than 3 frames apart"},
        {head + holds(101, 400, 10), "talk.toml:205: more than 100 holds"},
        {"title = \"Kurz\"\nmovie = \"Kurz.avi\"\nend_frame = 1000\nfinale_from_frame = 280\n" +
             holds(100, 10, 5),
         "talk.toml:204: 100 holds, the last one not after end_frame 1000: the show adds one at "
         "the movie's end, so at most 99 may come before it"},
        {head + lastHold + "[[music]]\nframe = 0\nfile = \"m.ogg\"\nvolume = 101\n",
         "talk.toml:10: 'volume' in [[music]] is 101, outside 0 to 100"},
        {head + lastHold + "[[music]]\nframe = 0\nfile = \"m.ogg\"\nvolume = -1\n",
         "talk.toml:10: 'volume' in [[music]] is -1, outside 0 to 100"},
        {head + lastHold + cues(2) + "[[music]]\nframe = 5\nfile = \"n.ogg\"\nvolume = 5\n",
         "talk.toml:16: music frame 5 after 10: frames must rise"},
        {head + lastHold + cues(17), "talk.toml:71: more than 16 music cues"},
        {head + lastHold + "[[music]]\nframe = 0\nfile = \"m.ogg\"\n",
         "talk.toml:8: [[music]] without 'volume'"},
        {head + "[[hold]]\nlabel = \"x\"\n", "talk.toml:5: [[hold]] without 'frame'"},
        {"title = \"Kurz\"\nend_frame = 335\nfinale_from_frame = 280\n" + lastHold,
         "talk.toml: 'movie' is missing"},
        {"title = \"Kurz\"\nmovie = \"\"\nend_frame = 335\nfinale_from_frame = 280\n" + lastHold,
         "talk.toml:2: 'movie' is empty"},
        {head + "zero_key_hold = 2\n" + holds(2, 340, 10),
         "talk.toml:5: zero_key_hold 2 names no hold (there are 2, from 0)"},
        {head + "crossfade = \"2 s\"\n" + lastHold,
         "talk.toml:5: 'crossfade' must be a number of seconds"},
        {head + "crossfade = -0.5\n" + lastHold,
         "talk.toml:5: 'crossfade' is -0.5, outside 0 to 600 seconds"},
        {head + "crossfade = 601\n" + lastHold,
         "talk.toml:5: 'crossfade' is 601, outside 0 to 600 seconds"},
        {head + "crossfade = nan\n" + lastHold,
         "talk.toml:5: 'crossfade' is nan, outside 0 to 600 seconds"},
        {head + "[[hold]]\nframe = 345\nloop_from = 345\n",
         "talk.toml:6: loop_from 345 of hold frame 345: must lie before the hold's frame"},
        {head + "[[hold]]\nframe = 345\nloop_from = 400\n",
         "talk.toml:6: loop_from 400 of hold frame 345: must lie before the hold's frame"},
        {head + holds(1, 300, 0) + "[[hold]]\nframe = 345\nloop_from = 300\n",
         "talk.toml:8: loop_from 300 of hold frame 345: must lie after the hold before it "
         "(frame 300)"},
        {head + "[[hold]]\nframe = 345\nloop_from = 2.5\n",
         "talk.toml:7: 'loop_from' in [[hold]] must be a whole number"},
        {head + "[[hold]]\nframe = 345\nloop_from = -1\n",
         "talk.toml:7: 'loop_from' in [[hold]] is -1, outside 0 to 2147483646"},
        {head + "[[hold]]\nframe = 345\nadvance_after = 0\n",
         "talk.toml:7: 'advance_after' in [[hold]] must lie above 0 and at most 86400 seconds"},
        {head + "[[hold]]\nframe = 345\nadvance_after = -2.5\n",
         "talk.toml:7: 'advance_after' in [[hold]] must lie above 0 and at most 86400 seconds"},
        {head + "[[hold]]\nframe = 345\nadvance_after = 86400.5\n",
         "talk.toml:7: 'advance_after' in [[hold]] must lie above 0 and at most 86400 seconds"},
        {head + "[[hold]]\nframe = 345\nadvance_after = \"3 s\"\n",
         "talk.toml:7: 'advance_after' in [[hold]] must be a number of seconds, like 2.5"},
    };
    for (const BadFile& c : cases)
        EXPECT_EQ(faultOf(c.text), c.fault) << c.text;
}

// The wording of a syntax error is the TOML reader's; the file and line are ours.
TEST_F(TalkFile, SyntaxErrorsNameTheirLine) {
    const std::pair<std::string, std::string> cases[] = {
        {head + "[[hold]\nframe = 345\n", "talk.toml:5: "},
        {head + "title = \"again\"\n" + lastHold, "talk.toml:5: "},
        {"title = \"Kurz\nmovie = \"Kurz.avi\"\n", "talk.toml:1: "},
    };
    for (const auto& [text, start] : cases) {
        std::string fault = faultOf(text);
        EXPECT_EQ(fault.rfind(start, 0), 0u) << fault;
        EXPECT_GT(fault.size(), start.size() + 5) << fault;
    }
}

TEST_F(TalkFile, AGoodFileFillsTheRecord) {
    fake::addFile(talkFileName, shortTalk);
    Talk read;
    std::string fault;
    ASSERT_TRUE(readTalkFile("/talks/kurz/talk.toml", read, fault)) << fault;
    EXPECT_EQ(read.title, "Kurzvortrag");
    EXPECT_EQ(read.intro, "");
    EXPECT_EQ(read.movieLow, "");
    EXPECT_EQ(read.endFrame, 335);
    EXPECT_EQ(read.finaleFromFrame, 280);
    EXPECT_EQ(read.zeroKeyHold, 3);
    ASSERT_EQ(read.holds.size(), 5u);
    EXPECT_EQ(read.holds[1].frame, 130);
    EXPECT_EQ(read.holds[1].label, "Idee");
    EXPECT_EQ(read.holds[1].line, 19);
    ASSERT_EQ(read.music.size(), 2u);
    EXPECT_EQ(read.music[1].file, "music/mitte.ogg");
    EXPECT_EQ(read.music[1].volume, 60);
    EXPECT_EQ(read.source, "/talks/kurz/talk.toml");
}

// A full table: 100 holds are taken when the last one lies past end_frame,
// for then the show adds none, and every one of them gets its slot.
TEST_F(TalkFile, AHundredHoldsEndingPastTheEndAllRegister) {
    fake::addFile(talkFileName, "title = \"Kurz\"\nmovie = \"Kurz.avi\"\nend_frame = 1000\n"
                                "finale_from_frame = 280\n" +
                                    holds(99, 10, 5) + "[[hold]]\nframe = 1001\n");
    std::string fault;
    ASSERT_TRUE(readTalkFile(talkFileName, talk, fault)) << fault;
    talkAddEndHold(talk, 1100);
    ASSERT_EQ(talk.holds.size(), 100u);
    createHoldTable();
    registerTalkHoldPoints();
    EXPECT_EQ(holdSlot(98).frame, 500);
    EXPECT_EQ(holdSlot(99).active, 1);
    EXPECT_EQ(holdSlot(99).frame, 1001);
}

// The crossfade in seconds, whole or not; 2 s where none is given. The
// printed talk names it only when it is not the default, and reads back.
TEST_F(TalkFile, TheCrossfadeIsReadInSecondsAndPrintedBack) {
    const std::pair<std::string, float> cases[] = {{"", 2.0f},
                                                   {"crossfade = 0.25\n", 0.25f},
                                                   {"crossfade = 3\n", 3.0f},
                                                   {"crossfade = 0\n", 0.0f},
                                                   {"crossfade = 600.0\n", 600.0f}};
    for (const auto& [line, seconds] : cases) {
        fake::addFile(talkFileName, head + line + lastHold);
        Talk read;
        std::string fault;
        ASSERT_TRUE(readTalkFile(talkFileName, read, fault)) << fault;
        EXPECT_EQ(read.crossfadeSeconds, seconds) << line;
        std::string printed = talkToml(read);
        EXPECT_EQ(printed.find("crossfade") != std::string::npos, !line.empty()) << printed;
        fake::addFile(talkFileName, printed);
        Talk again;
        ASSERT_TRUE(readTalkFile(talkFileName, again, fault)) << fault;
        EXPECT_EQ(again.crossfadeSeconds, seconds) << printed;
    }
    EXPECT_EQ(builtInTalk().crossfadeSeconds, 2.0f);
}

// A hold's loop and its own wait are read, registered with the hold and
// printed back; a hold without them has neither.
TEST_F(TalkFile, LoopsAndWaitsAreReadRegisteredAndPrintedBack) {
    fake::addFile(talkFileName, head + "[[hold]]\nframe = 100\nloop_from = 40\n" +
                                    "[[hold]]\nframe = 200\nadvance_after = 2.5\n" +
                                    "[[hold]]\nframe = 300\nloop_from = 201\nadvance_after = 7\n" +
                                    lastHold);
    std::string fault;
    ASSERT_TRUE(readTalkFile(talkFileName, talk, fault)) << fault;
    for (int pass = 0; pass < 2; ++pass) {
        createHoldTable();
        registerTalkHoldPoints();
        const int loops[] = {40, -1, 201, -1};
        const int waits[] = {0, 2500, 7000, 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(holdSlot(i).loopFrom, loops[i]) << pass << " " << i;
            EXPECT_EQ(holdSlot(i).advanceAfterMs, waits[i]) << pass << " " << i;
        }
        std::string printed = talkToml(talk);
        EXPECT_NE(printed.find("frame = 200\nadvance_after = 2.5\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("frame = 300\nloop_from = 201\nadvance_after = 7.0\n"),
                  std::string::npos)
            << printed;
        fake::addFile(talkFileName, printed);
        ASSERT_TRUE(readTalkFile(talkFileName, talk, fault)) << fault;
    }
}

TEST_F(TalkFile, WithoutAFileTheBuiltInTalkStays) {
    Talk read = builtInTalk();
    read.title = "untouched";
    std::string fault;
    EXPECT_TRUE(readTalkFile(talkFileName, read, fault));
    EXPECT_EQ(read.title, "untouched");
    EXPECT_EQ(fault, "");
}

// Frames past the movie's last frame are found from the movie's own length.
TEST_F(TalkFile, FramesPastTheMovieAreNamed) {
    fake::addFile(talkFileName, shortTalk);
    std::string fault;
    ASSERT_TRUE(readTalkFile(talkFileName, talk, fault));
    fake::setMovieForm("Kurz.avi", 25, 346);
    EXPECT_EQ(talkMovieFault(talk, "Kurz.avi"), "");
    fake::setMovieForm("Kurz.avi", 25, 345);
    EXPECT_EQ(talkMovieFault(talk, "Kurz.avi"),
              "talk.toml:28: hold frame 345 lies past the last frame of Kurz.avi (344)");
    fake::setMovieForm("Kurz.avi", 25, 140);
    EXPECT_EQ(talkMovieFault(talk, "Kurz.avi"),
              "talk.toml:22: hold frame 200 lies past the last frame of Kurz.avi (139)");
    talk.holds.resize(1);
    EXPECT_EQ(talkMovieFault(talk, "Kurz.avi"),
              "talk.toml:12: music frame 150 lies past the last frame of Kurz.avi (139)");
}

// The program front: a bad file, one the movie is too short for, or one whose
// movie is missing or no movie, is named
// on standard error and the program ends with 2 before any window opens.
TEST_F(TalkFile, TheProgramRefusesABadFileBeforeAnyWindow) {
    struct Case {
        std::string text;
        int movieFrames; // 0: no such movie; -1: a file that is no movie
        std::string message;
    };
    const Case cases[] = {
        {head + "speed = 2\n" + lastHold, 400,
         "presenter: /talks/kurz/talk.toml:5: unknown key 'speed'\n"},
        {shortTalk, 300,
         "presenter: /talks/kurz/talk.toml:28: hold frame 345 lies past the last frame of "
         "Kurz.avi (299)\n"},
        {head + lastHold, 0,
         "presenter: /talks/kurz/talk.toml:2: 'movie' \"Kurz.avi\" is missing\n"},
        {head + lastHold, -1,
         "presenter: /talks/kurz/talk.toml:2: 'movie' \"Kurz.avi\" cannot be played (not a "
         "movie)\n"},
    };
    for (const Case& c : cases) {
        fake::reset();
        resetShowForTest();
        fake::addFile(talkFileName, c.text);
        fake::setMovieForm("Kurz.avi", 25, c.movieFrames);
        if (c.movieFrames <= 0) fake::failures().loads.insert("Kurz.avi");
        if (c.movieFrames < 0) fake::addFile("Kurz.avi");
        std::string args[] = {"presenter", "--talk", "/talks/kurz/"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
        testing::internal::CaptureStderr();
        int code = runProgram(3, argv);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(code, 2);
        EXPECT_TRUE(fake::logStartingWithAny({"window", "display", "processStart"}).empty());
    }
}

// Unattended there is no start button: a low-quality movie chosen with
// --low-quality is looked at before any window opens, as a bad file is.
TEST_F(TalkFile, UnattendedLowQualityMovieTooShortIsRefusedBeforeAnyWindow) {
    fake::addFile(talkFileName, "movie_low = \"Klein.avi\"\n" + shortTalk);
    fake::setMovieForm("Kurz.avi", 25, 346);
    fake::setMovieForm("Klein.avi", 25, 300);
    std::string args[] = {"kiosk", "--unattended", "--low-quality"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
    testing::internal::CaptureStderr();
    int code = runProgram(3, argv);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kiosk: talk.toml:29: hold frame 345 lies past the last frame of Klein.avi (299)\n");
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(fake::logStartingWithAny({"window", "display", "processStart"}).empty());
}

// A talk file's low-quality movie is looked at when the start button is
// clicked with the box ticked: one the talk's frames do not fit is named and
// the launcher stays; a fitting one starts the show in low quality.
TEST_F(TalkFile, TheStartButtonNamesALowQualityMovieTooShort) {
    for (int frames : {300, 346}) {
        fake::reset();
        resetShowForTest();
        fake::addFile(talkFileName, "movie_low = \"Klein.avi\"\n" + shortTalk);
        fake::setMovieForm("Klein.avi", 25, frames);
        std::string fault;
        ASSERT_TRUE(readTalkFile(talkFileName, talk, fault)) << fault;
        fake::onWindowWait([&](int wait) {
            fake::setControlValue(lowQualityBox, wait == 1 || frames == 346 ? 1 : 0);
            fake::queueWindowEvent(click(launcherWindow, startButton));
        });
        runLauncher();
        bool fits = frames == 346;
        EXPECT_EQ(fake::windowWaits(), fits ? 1 : 2);
        EXPECT_EQ(show.lowQuality, fits ? 1 : 0);
        EXPECT_EQ(show.screenWidth, fits ? 800 : 1024);
        ASSERT_EQ(fake::messageBoxes().size(), fits ? 0u : 1u);
        if (fits) continue;
        EXPECT_EQ(fake::messageBoxes()[0].text,
                  "talk.toml:29: hold frame 345 lies past the last frame of Klein.avi (299)");
    }
}

// The built-in talk's launcher is the one it always was: no probe, and
// without a low-quality movie the box does nothing.
TEST_F(TalkFile, TheLowQualityBoxNeedsALowQualityMovie) {
    for (bool builtIn : {true, false}) {
        fake::reset();
        resetShowForTest();
        if (!builtIn) {
            fake::addFile(talkFileName, shortTalk);
            std::string fault;
            ASSERT_TRUE(readTalkFile(talkFileName, talk, fault)) << fault;
        }
        fake::onWindowWait([](int) {
            fake::setControlValue(lowQualityBox, 1);
            fake::queueWindowEvent(click(launcherWindow, startButton));
        });
        runLauncher();
        EXPECT_EQ(show.lowQuality, builtIn ? 1 : 0);
        EXPECT_TRUE(fake::logStartingWith("movieProbe").empty());
    }
}

TEST_F(TalkFile, PrintTalkWritesTheBuiltInTalk) {
    fake::addFile(talkFileName, shortTalk); // the folder's own talk is not what is printed
    std::string args[] = {"presenter", "--print-talk"};
    char* argv[] = {args[0].data(), args[1].data(), nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(runProgram(2, argv), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, talkToml(builtInTalk()));
    EXPECT_NE(printed.find("zero_key_hold = 23\n"), std::string::npos);
    EXPECT_NE(printed.find("label = 'Atomhüllemodell'"), std::string::npos);
}

TEST_F(TalkFile, CheckReportsABadFileAndAnOwnTalksMedia) {
    fake::addFile(talkFileName, head + "speed = 2\n" + lastHold);
    testing::internal::CaptureStdout();
    EXPECT_EQ(runPreflight("talk.toml:5: unknown key 'speed'"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bad      talk.toml:5: unknown key 'speed'"), std::string::npos) << out;
    EXPECT_NE(out.find("PROBLEM: talk.toml:5: unknown key 'speed'\n1 problem(s)"),
              std::string::npos)
        << out;
    EXPECT_TRUE(fake::logStartingWith("movieProbe").empty());

    fake::reset();
    for (const char* path : {"Kurz.avi", "music/anfang.ogg", "music/mitte.ogg", "GFX\\ende.ogg",
                             "GFX\\explode.ogg", "GFX\\start.wav"})
        fake::addFile(path);
    fake::setMovieForm("Kurz.avi", 25, 300);
    fake::addFile(talkFileName, shortTalk);
    std::string fault;
    ASSERT_TRUE(readTalkFile(talkFileName, talk, fault));
    testing::internal::CaptureStdout();
    EXPECT_EQ(runPreflight(""), 1);
    out = testing::internal::GetCapturedStdout();
    for (const char* line :
         {"found    talk.toml: 5 holds, 2 music cues", "found    music/mitte.ogg: sound",
          "short    Kurz.avi: ends before the last hold or the end of the show (300 frames, 346 "
          "needed)",
          "PROBLEM: talk.toml:28: hold frame 345 lies past the last frame of Kurz.avi (299)",
          "2 problem(s)"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("intro.mpg"), std::string::npos);
    EXPECT_EQ(out.find("Cinematics"), std::string::npos);
}

// ---- the same show from the built-in talk and from talk files -----------------

// The built-in talk written as a speaker might: other order, double quotes,
// comments, labels before frames.
std::string handWritten(const Talk& t) {
    std::string text = "# by hand\nend_frame = " + std::to_string(t.endFrame) +
                       "\nzero_key_hold = " + std::to_string(t.zeroKeyHold) +
                       "\nfinale_from_frame = " + std::to_string(t.finaleFromFrame) +
                       "\nmovie_low = \"" + t.movieLow + "\"\nmovie = \"" + t.movie +
                       "\"\nintro = \"" + t.intro + "\"\ntitle = \"" + t.title + "\"\n";
    for (const TalkCue& c : t.music) {
        std::string file;
        for (char ch : c.file)
            file += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        text += "\n[[music]]  # a cue\nvolume = " + std::to_string(c.volume) + "\nfile = \"" +
                file + "\"\nframe = " + std::to_string(c.frame) + "\n";
    }
    for (const TalkHold& h : t.holds)
        text +=
            "\n[[hold]]\nlabel = \"" + h.label + "\"\nframe = " + std::to_string(h.frame) + "\n";
    return text;
}

// Keys at fixed keyboard examinations: next, back, digit 5, quiet music,
// digit 0, then next from hold 23 into the credits and past the end frame.
void scriptKeys() {
    fake::onExamination([](int examination) {
        const std::pair<int, int> keys[] = {{1500, key::pageUp},         {3300, key::backspace},
                                            {4000, key::digit1 + 5 - 1}, {6000, key::space},
                                            {6500, key::digit0},         {12000, key::pageUp}};
        for (const auto& [at, code] : keys)
            if (examination == at) fake::tapUnseen(code);
    });
}

// The whole show, from start-up on, with the talk as it stands; its call log.
// The caller starts from fresh records (resetShowForTest) and then sets the talk.
std::vector<std::string> showLog() {
    fake::clearLog();
    fake::setMovieForm("intro.mpg", 25, 50);
    fake::setAutoAdvance(10);
    fake::setClock(5000);
    answerWindows();
    scriptKeys();
    int code = runShowFor(20000);
    EXPECT_EQ(code, kBuild == Build::presenter ? 0 : loopEnded);
    return fake::log();
}

// showLog of a fresh process that plays `t`, in German, where a talk file's
// neutral window texts are the built-in talk's words.
std::vector<std::string> showLogOf(const Talk& t) {
    fake::reset();
    fake::setLanguage("de");
    resetShowForTest();
    talk = t;
    return showLog();
}

// Where two call logs part: "" when they are the same.
std::string whereTheyPart(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size()) return "";
    auto at = [i](const std::vector<std::string>& log) {
        return i < log.size() ? log[i] : std::string("(end)");
    };
    return "entry " + std::to_string(i) + ": " + at(a) + " / " + at(b);
}

// In German, where a talk file's neutral window texts are the built-in talk's words.
TEST_F(TalkFile, TheBuiltInTalkAndFilesWithItsNumbersGiveTheSameShow) {
    fake::setLanguage("de");
    std::vector<std::string> builtIn = showLog();
    // The run went through holds, the end frame and (kiosk) a restart.
    EXPECT_GT(fake::logStartingWith("moviePause 0").size(), 100u);
    EXPECT_EQ(fake::logStartingWith("moviePlay 0").size(), 1u);
    EXPECT_EQ(fake::logStartingWith("movieMoveTo 0 0").size(), kBuild == Build::kiosk ? 1u : 0u);
    EXPECT_GE(fake::logIndexOf("soundPlay 103 1"), 0);    // the fourth cue
    EXPECT_GE(fake::logIndexOf("movieMoveTo 0 2511"), 0); // digit 0: straight to hold 23

    // The windows' texts and titles are a file's own (its title, its keys or
    // our neutral texts): the built-in talk with those texts is the reference.
    for (const std::string& text : {handWritten(builtInTalk()), talkToml(builtInTalk())}) {
        fake::reset();
        resetShowForTest();
        fake::addFile(talkFileName, text);
        std::string fault;
        Talk fromFile;
        ASSERT_TRUE(readTalkFile(talkFileName, fromFile, fault)) << fault << "\n" << text;
        ASSERT_EQ(fromFile.source, talkFileName);
        Talk reference = builtInTalk();
        reference.texts = fromFile.texts;
        std::vector<std::string> referenceLog = showLogOf(reference);
        std::vector<std::string> fileLog = showLogOf(fromFile);
        // A talk file's talk in the presenter leaves its rehearsal record as it
        // ends (rehearsal_test.cpp); that is all it does more.
        size_t kept = size_t(std::remove_if(fileLog.begin(), fileLog.end(),
                                            [](const std::string& entry) {
                                                return entry.find("/velandor/rehearsals/") !=
                                                       std::string::npos;
                                            }) -
                             fileLog.begin());
        EXPECT_EQ(fileLog.size() - kept, kBuild == Build::presenter ? 2u : 0u);
        fileLog.resize(kept);
        EXPECT_EQ(fileLog.size(), builtIn.size());
        EXPECT_EQ(whereTheyPart(fileLog, referenceLog), "") << text;
    }
}

// ---- an own talk on the fake: no intro, its title, media, keys and end --------

class OwnTalk : public TalkFile {
  protected:
    void SetUp() override {
        TalkFile::SetUp();
        prepareShow();
        fake::addFile(talkFileName, shortTalk);
        std::string fault;
        ASSERT_TRUE(readTalkFile(talkFileName, talk, fault)) << fault;
        createHoldTable();
        createCueList();
        registerTalkMusicCues();
        registerTalkHoldPoints();
        fake::clearLog();
    }
};

TEST_F(OwnTalk, StartsWithoutAnIntroUnderItsTitle) {
    fake::reset();
    answerWindows();
    fake::setAutoAdvance(10);
    fake::setExaminationLimit(300);
    EXPECT_THROW(runShow(), fake::LoopLimit);
    EXPECT_EQ(fake::display().title, "Kurzvortrag");
    EXPECT_GE(fake::logIndexOf("movieLoadStart 0 Kurz.avi"), 0);
    EXPECT_TRUE(fake::logStartingWith("movieLoadStart 1").empty());
    EXPECT_TRUE(fake::logStartingWith("moviePlay 1").empty());
    EXPECT_GE(fake::logIndexOf("soundLoad -1 music/anfang.ogg"), 0);
    EXPECT_GE(fake::logIndexOf("fileCopy Kurz.avi -> /tmp/fake/Cinematics.avi"), 0);
    // The gap runs from the end of start-up: 2300 ms at 10 ms per tick.
    EXPECT_EQ(fake::logStartingWith("moviePlay 0").size(), 1u);
    EXPECT_EQ(holdSlot(4).label, "Abspann-ende");
    EXPECT_EQ(holdSlot(5).active, 0);
}

// Digits name holds only where the talk has them; 0 names zero_key_hold.
TEST_F(OwnTalk, DigitKeysGoOnlyToHoldsThatExist) {
    struct Case {
        int key;
        int target;
    };
    for (Case c :
         {Case{key::digit1 + 7 - 1, 0}, Case{key::digit1 + 3 - 1, 3}, Case{key::digit1 + 4 - 1, 4},
          Case{key::digit1 + 5 - 1, 0}, Case{key::digit0, 3}}) {
        show.targetHold = 0;
        fake::tapUnseen(c.key);
        tick();
        EXPECT_EQ(show.targetHold, c.target) << c.key;
    }
}

// The end check fires at the talk's own end frame: in the tick that takes the
// first frame past 335 from the player (presenter: finale; kiosk: restart,
// the playing movie moved to its first frame).
TEST_F(OwnTalk, TheShowEndsPastItsEndFrame) {
    show.targetHold = 4; // frame 345, past the end frame
    fake::setMoviePlaying(0, 330);
    fake::setAutoAdvance(4); // ten ticks a frame: every frame is seen
    const char* ending = kBuild == Build::kiosk ? "movieMoveTo 0 0" : "movieStop 0";
    try {
        tickUntil([ending] { return fake::logIndexOf(ending) >= 0; }, 5000);
    } catch (const fake::ProcessExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    int stop = fake::logIndexOf(ending);
    ASSERT_GT(stop, 0);
    std::string lastQuery;
    for (int i = 0; i < stop; ++i)
        if (fake::log()[i].rfind("movieQuery 0", 0) == 0) lastQuery = fake::log()[i];
    EXPECT_EQ(lastQuery, "movieQuery 0 = 336");
    if (kBuild == Build::presenter) {
        EXPECT_GE(fake::logIndexOf("movieRelease 0"), 0); // the finale path
        return;
    }
    EXPECT_EQ(fake::logIndexOf("soundStop -1") + 1, stop);
    EXPECT_EQ(show.currentFrame, 0); // restarted
}

// Escape plays the finale first from the talk's finale_from_frame on.
TEST_F(OwnTalk, EscapeBeforeTheFinaleFrameEndsAtOnce) {
    for (int frame : {279, 280}) {
        prepareShow();
        talk.title = "Kurzvortrag";
        fake::addFile(talkFileName, shortTalk);
        std::string fault;
        ASSERT_TRUE(readTalkFile(talkFileName, talk, fault));
        show.currentFrame = frame;
        show.targetHold = 4;
        fake::setMoviePaused(0, frame);
        fake::setAutoAdvance(10);
        fake::tapUnseen(key::escape);
        EXPECT_THROW(tick(), fake::ProcessExit);
        EXPECT_EQ(fake::display().presents > 0, frame == 280) << frame;
    }
}
} // namespace
