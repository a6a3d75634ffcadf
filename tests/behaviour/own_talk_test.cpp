// A speaker's own talk from a talk.toml alone: its own or our neutral texts in
// the launcher and the feedback window, effects from the folder, the file or
// the program, media entries that name local files only, and an end that needs
// no extra hold.
#include <string>
#include <vector>

#include "authoring/preflight.h"
#include "feedback/feedback_window.h"
#include "shell/launcher.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "talk/talk_file.h"
#include "talk/talk_files.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
// Lines 1 to 4 of every file below.
const std::string head = "title = \"Kurz\"\n"
                         "movie = \"Kurz.avi\"\n"
                         "end_frame = 335\n"
                         "finale_from_frame = 280\n";
const std::string twoHolds = "[[hold]]\nframe = 60\n[[hold]]\nframe = 270\n";

class SpeakerTalk : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        resetShowForTest();
    }
    void TearDown() override { resetShowForTest(); }
};

// Reads talk.toml from the fake folder into `talk`; the fault, "" when taken.
std::string readOwn(const std::string& text) {
    fake::addFile(talkFileName, text);
    std::string fault;
    readTalkFile(talkFileName, talk, fault);
    return fault;
}

bool logged(const std::string& line) {
    for (const std::string& entry : fake::logStartingWith(line))
        if (entry == line) return true;
    return false;
}

struct Refused {
    std::string text;
    std::string fault;
};

TEST_F(SpeakerTalk, MediaEntriesNameLocalFilesOnly) {
    fake::addNotPlainFile("pipe.avi");
    fake::addFile("locked.ogg");
    fake::lockFile("locked.ogg", true);
    const std::string otherMovie = "title = \"Kurz\"\nend_frame = 335\nfinale_from_frame = 280\n";
    const Refused cases[] = {
        {otherMovie + "movie = \"http://127.0.0.1:9/talk.mp4\"\n",
         "talk.toml:4: 'movie' \"http://127.0.0.1:9/talk.mp4\" is a URL or player protocol: name "
         "a file in the talk folder or an absolute path (write ./http://127.0.0.1:9/talk.mp4 for "
         "a file of that name)"},
        {otherMovie + "movie = \"av://lavfi:testsrc\"\n",
         "talk.toml:4: 'movie' \"av://lavfi:testsrc\" is a URL or player protocol: name a file in "
         "the talk folder or an absolute path (write ./av://lavfi:testsrc for a file of that "
         "name)"},
        {head + "intro = \"Vorspann.M3U8\"\n",
         "talk.toml:5: 'intro' \"Vorspann.M3U8\" is a playlist: "
         "name the media file itself"},
        {otherMovie + "movie = \"pipe.avi\"\n",
         "talk.toml:4: 'movie' \"pipe.avi\" is not a regular file"},
        {head + "[[music]]\nframe = 0\nvolume = 5\nfile = \"locked.ogg\"\n",
         "talk.toml:8: 'file' \"locked.ogg\" is unreadable (permission denied)"},
        {head + "[[music]]\nframe = 0\nvolume = 5\nfile = \"ytdl://x\"\n",
         "talk.toml:8: 'file' \"ytdl://x\" is a URL or player protocol: name a file in the talk "
         "folder or an absolute path (write ./ytdl://x for a file of that name)"},
        {head + "[effects]\nclosing = \"list.pls\"\n",
         "talk.toml:6: 'closing' \"list.pls\" is a playlist: name the media file itself"},
    };
    for (const Refused& c : cases)
        EXPECT_EQ(readOwn(c.text), c.fault) << c.text;
}

// Names that only look odd are files: a colon after a space, a dot first.
TEST_F(SpeakerTalk, FileNamesWithColonsAreFiles) {
    for (const char* movie : {"Teil 1: Anfang.mp4", "./http:x.avi", "/talks/a:b.mp4"}) {
        std::string text = "title = \"Kurz\"\nmovie = \"" + std::string(movie) +
                           "\"\nend_frame = 335\nfinale_from_frame = 280\n";
        EXPECT_EQ(readOwn(text), "") << movie;
        EXPECT_EQ(talk.movie, movie);
    }
}

struct EndCase {
    std::string holds;
    int movieFrames;         // 0: the movie is missing
    std::vector<int> frames; // the holds the show then has
    std::string fault;
};

// A talk without a hold past end_frame gets one at the movie's last frame; a
// talk with one keeps its holds; an end the movie never reaches is named.
TEST_F(SpeakerTalk, TheEndNeedsNoExtraHold) {
    const EndCase cases[] = {
        {twoHolds, 400, {60, 270, 399}, ""},
        {twoHolds + "[[hold]]\nframe = 345\n", 400, {60, 270, 345}, ""},
        {"", 400, {399}, ""},
        {twoHolds, 0, {60, 270}, "talk.toml:2: 'movie' \"Kurz.avi\" is missing"},
        {twoHolds,
         336,
         {60, 270},
         "talk.toml:3: end_frame 335 must lie before the last frame of "
         "Kurz.avi (335): the show would never end"},
    };
    for (const EndCase& c : cases) {
        ASSERT_EQ(readOwn(head + c.holds), "");
        if (c.movieFrames > 0) fake::setMovieForm("Kurz.avi", 25, c.movieFrames);
        if (c.movieFrames == 0) fake::failures().loads.insert("Kurz.avi");
        EXPECT_EQ(talkFitToMovie(talk, "Kurz.avi"), c.fault) << c.holds;
        std::vector<int> frames;
        for (const TalkHold& h : talk.holds)
            frames.push_back(h.frame);
        EXPECT_EQ(frames, c.frames) << c.holds;
        fake::failures().loads.clear();
    }
}

// The added end hold stands at the main movie's last frame; a low-quality
// movie a frame shorter still fits.
TEST_F(SpeakerTalk, TheEndHoldFitsTheLowQualityMovie) {
    ASSERT_EQ(readOwn("movie_low = \"Klein.avi\"\n" + head + twoHolds), "");
    fake::setMovieForm("Kurz.avi", 25, 400);
    fake::setMovieForm("Klein.avi", 25, 399);
    ASSERT_EQ(talkFitToMovie(talk, "Kurz.avi"), "");
    EXPECT_EQ(talk.holds.back().label, endHoldLabel);
    EXPECT_EQ(talkMovieFault(talk, "Klein.avi"), "");
}

// Without texts of its own a talk file's launcher and feedback window carry
// its title and our neutral texts; the built-in talk keeps its own.
TEST_F(SpeakerTalk, TextsFollowTheTalk) {
    ASSERT_EQ(readOwn(head), "");
    TalkTexts own = ownTalkTexts("Kurz");
    EXPECT_EQ(talk.texts.launcherTitle, "Kurz");
    EXPECT_EQ(talk.texts.feedbackTitle, "Feedback: Kurz");
    EXPECT_EQ(talk.texts.launcherText, own.launcherText);
    EXPECT_EQ(talk.texts.launcherText.rfind("Kurz\n", 0), 0u);
    for (const std::string& text : {own.launcherText, own.startButton, own.feedbackText}) {
        EXPECT_EQ(text.find("Quorvel"), std::string::npos);
        EXPECT_EQ(text.find("XVID"), std::string::npos);
    }
    ASSERT_EQ(readOwn(head + "launcher_text = \"Willkommen\"\nstart_button = \"Los\"\n"
                             "feedback_text = \"Danke!\"\n"),
              "");
    EXPECT_EQ(talk.texts.launcherText, "Willkommen");
    EXPECT_EQ(talk.texts.startButton, "Los");
    EXPECT_EQ(talk.texts.feedbackText, "Danke!");
    EXPECT_EQ(talk.texts.launcherTitle, "Kurz");
}

// The windows show what the talk says, read from their controls.
TEST_F(SpeakerTalk, TheWindowsShowTheTalksTexts) {
    ASSERT_EQ(readOwn(head + "start_button = \"Los\"\nfeedback_text = \"Danke!\"\n"), "");
    fake::onWindowWait([](int) { fake::queueWindowEvent(click(launcherWindow, startButton)); });
    runLauncher();
    EXPECT_EQ(fake::controlTextOf(startButton), "Los");
    EXPECT_EQ(fake::controlTextOf(launcherInstructions), ownTalkTexts("Kurz").launcherText);
    EXPECT_EQ(fake::logStartingWith("windowOpen 0").at(0), "windowOpen 0 360 248 650 373 Kurz");
    fake::onWindowWait([](int) { fake::queueWindowEvent(closeRequest(feedbackWindow)); });
    showFeedbackWindow();
    EXPECT_EQ(fake::controlTextOf(feedbackPrompt), "Danke!");
    EXPECT_EQ(fake::logStartingWith("windowOpen 1").at(0),
              "windowOpen 1 452 280 587 446 Feedback: Kurz");
}

// A talk file's neutral texts speak the user's language; the built-in talk's
// windows keep their own words in every language.
struct WindowWords {
    std::string lowQuality, preload, start, feedbackTitle, prompt, send; // preload: its end
};

WindowWords wordsOfTheWindows() {
    fake::onWindowWait([](int) { fake::queueWindowEvent(click(launcherWindow, startButton)); });
    runLauncher();
    WindowWords w{fake::controlTextOf(lowQualityBox),
                  fake::controlTextOf(preloadStatus),
                  fake::controlTextOf(startButton),
                  "",
                  "",
                  ""};
    fake::onWindowWait([](int) { fake::queueWindowEvent(closeRequest(feedbackWindow)); });
    showFeedbackWindow();
    w.feedbackTitle = fake::logStartingWith("windowOpen 1").at(0);
    w.prompt = fake::controlTextOf(feedbackPrompt);
    w.send = fake::controlTextOf(sendButton);
    return w;
}

TEST_F(SpeakerTalk, NeutralTextsInTheUsersLanguageTheBuiltInTalksAsTheyAre) {
    struct Case {
        const char* language;
        bool ownTalk;
        std::vector<std::string> words; // as WindowWords lists them
    };
    const std::vector<std::string> builtIn = {"LOW Quality (800*600) für alte Rechner.",
                                              "Cintematics erfolgreich geladen.",
                                              "Referat Starten",
                                              "windowOpen 1 452 280 587 446 Feedback",
                                              builtInTalk().texts.feedbackText,
                                              "Senden"};
    for (const Case& c :
         {Case{"en",
               true,
               {"Low quality (800*600) for old computers", "The movie is preloaded.",
                "Start the talk", "windowOpen 1 452 280 587 446 Feedback: Kurz",
                "How did you like the talk? We look forward to your comment.", "Send"}},
          Case{"de",
               true,
               {"LOW Quality (800*600) für alte Rechner.", "Cintematics erfolgreich geladen.",
                "Vortrag starten", "windowOpen 1 452 280 587 446 Feedback: Kurz",
                "Wie hat Ihnen der Vortrag gefallen? Wir freuen uns über Ihren Kommentar.",
                "Senden"}},
          Case{"en", false, builtIn}, Case{"de", false, builtIn}}) {
        fake::reset();
        resetShowForTest();
        fake::setLanguage(c.language);
        if (c.ownTalk) {
            ASSERT_EQ(readOwn(head), "");
        }
        WindowWords w = wordsOfTheWindows();
        EXPECT_EQ((std::vector<std::string>{w.lowQuality, w.preload, w.start, w.feedbackTitle,
                                            w.prompt, w.send}),
                  c.words)
            << c.language << (c.ownTalk ? " own talk" : " built-in talk");
        if (c.ownTalk) {
            EXPECT_NE(talk.texts.launcherText.find(c.language == std::string("en")
                                                       ? "Keys during the talk:"
                                                       : "Tasten während des Vortrags:"),
                      std::string::npos);
        }
    }
}

struct EffectCase {
    std::string table;           // the [effects] table, "" for none
    std::vector<std::string> in; // files in the talk folder
    TalkEffects used;
};

// An effect left at its default is the folder's file when it has one, else
// the program's own; a named one is taken as named, "" is silence.
TEST_F(SpeakerTalk, EffectsComeFromTheFolderTheFileOrTheProgram) {
    const std::string own = std::string(fake::programDataDir) + "/";
    const EffectCase cases[] = {
        {"", {}, {own + "ende.wav", own + "explode.wav", own + "start.wav"}},
        {"", {closingSoundFile}, {closingSoundFile, own + "explode.wav", own + "start.wav"}},
        {"[effects]\nclosing = \"\"\nexplosion = \"bumm.ogg\"\n",
         {},
         {"", "bumm.ogg", own + "start.wav"}},
    };
    for (const EffectCase& c : cases) {
        fake::reset();
        for (const std::string& file : c.in)
            fake::addFile(file);
        ASSERT_EQ(readOwn(head + c.table), "");
        talkUseOwnEffects(talk);
        EXPECT_EQ(talk.effects.closing, c.used.closing) << c.table;
        EXPECT_EQ(talk.effects.explosion, c.used.explosion) << c.table;
        EXPECT_EQ(talk.effects.start, c.used.start) << c.table;
    }
}

// A silent effect is never loaded; the others load as named.
TEST_F(SpeakerTalk, ASilentEffectIsNotLoaded) {
    ASSERT_EQ(readOwn(head + "[effects]\nclosing = \"\"\nexplosion = \"bumm.ogg\"\nstart = \"\"\n"),
              "");
    answerWindows();
    runToExit([] { runShowFor(5); });
    EXPECT_TRUE(fake::logStartingWith("soundLoad 4").empty());
    EXPECT_TRUE(logged("soundLoad 5 bumm.ogg"));
    EXPECT_TRUE(fake::systemSoundsPlayed().empty());
}

TEST_F(SpeakerTalk, EffectsTableFaultsAreNamed) {
    const Refused cases[] = {
        {head + "effects = \"x\"\n", "talk.toml:5: 'effects' must be a table written [effects]"},
        {head + "[[effects]]\nclosing = \"x.ogg\"\n",
         "talk.toml:5: 'effects' must be a table written [effects]"},
        {head + "[effects]\nboom = \"x.ogg\"\n", "talk.toml:6: unknown key 'boom' in [effects]"},
        {head + "[effects]\nstart = 3\n", "talk.toml:6: 'start' in [effects] must be a text"},
        {head + "launcher_text = \"\"\n", "talk.toml:5: 'launcher_text' is empty"},
    };
    for (const Refused& c : cases)
        EXPECT_EQ(readOwn(c.text), c.fault) << c.text;
}

// --print-talk writes the built-in texts as keys; read back they are the same.
TEST_F(SpeakerTalk, PrintedTextsReadBack) {
    Talk builtIn = builtInTalk();
    fake::addFile(talkFileName, talkToml(builtIn));
    std::string fault;
    Talk read;
    ASSERT_TRUE(readTalkFile(talkFileName, read, fault)) << fault;
    EXPECT_EQ(read.texts.launcherText, builtIn.texts.launcherText);
    EXPECT_EQ(read.texts.startButton, builtIn.texts.startButton);
    EXPECT_EQ(read.texts.feedbackText, builtIn.texts.feedbackText);
    EXPECT_NE(talkToml(builtIn).find("launcher_text = "), std::string::npos);
}

struct CheckCase {
    std::string prepare; // "pipe", "locked", "broken"
    std::string line;    // what --check prints for the movie
    std::string problem;
};

// --check says what it found in place of a movie: never opens a pipe.
TEST_F(SpeakerTalk, CheckNamesWhatItFinds) {
    const CheckCase cases[] = {
        {"pipe", "bad      Cinematics.avi: not a regular file",
         "PROBLEM: Cinematics.avi: not a regular file"},
        {"locked", "bad      Cinematics.avi: unreadable (permission denied)",
         "PROBLEM: Cinematics.avi: unreadable (permission denied)"},
        {"broken", "damaged  Cinematics.avi: not a movie", "PROBLEM: Cinematics.avi: not a movie"},
    };
    for (const CheckCase& c : cases) {
        fake::reset();
        if (c.prepare == "pipe") fake::addNotPlainFile("Cinematics.avi");
        if (c.prepare != "pipe") fake::addFile("Cinematics.avi");
        if (c.prepare == "locked") fake::lockFile("Cinematics.avi", true);
        if (c.prepare == "broken") fake::failures().loads.insert("Cinematics.avi");
        testing::internal::CaptureStdout();
        EXPECT_EQ(runPreflight(""), 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find(c.problem + "\n"), std::string::npos) << out;
        EXPECT_TRUE(fake::logStartingWith("fileOpenRead").empty()) << c.prepare;
    }
}
} // namespace

namespace {
// --check tells of a main movie whose pictures come at changing rates, and
// how its frames count; a movie at one rate gets no such line.
TEST_F(SpeakerTalk, CheckNotesAVariableFrameRate) {
    for (int step : {1, 3}) {
        fake::reset();
        fake::addFile("Cinematics.avi");
        fake::setScanMovie("Cinematics.avi", 25,
                           {{10, 0, 0, true, 0, 1}, {5, 9, 0, false, 0, step}});
        testing::internal::CaptureStdout();
        runPreflight("");
        std::string out = testing::internal::GetCapturedStdout();
        std::string note =
            "note     Cinematics.avi: variable frame rate: hold frames count as time "
            "x 25.000 frames/s, as --mark shows them, not as pictures\n";
        EXPECT_EQ(out.find(note) != std::string::npos, step != 1) << out;
        EXPECT_EQ(out.find("PROBLEM: Cinematics.avi"), std::string::npos) << out;
    }
}
} // namespace
