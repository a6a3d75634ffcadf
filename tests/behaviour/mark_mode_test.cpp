// --mark: stepping through the movie, marking holds, cues and the end by key,
// and writing talk.toml.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/mark_mode.h"
#include "platform/files.h"
#include "platform/input.h"
#include "show/objects.h"
#include "talk/talk_file.h"
#include "tests/behaviour/show_fixture.h"

namespace {
using fake::ScanStretch;

constexpr const char* movie = "Vortrag.mp4";
constexpr int movieFrames = 160; // the last frame is 159
// First frames of the still stretches set up in the fixture: 0, then 30 + 20 = 50, then 50 + 40 +
// 20 = 110.
const std::vector<int> stills = {0, 50, 110};

ScanStretch stretch(int pictures, int level, bool moving) {
    ScanStretch s;
    s.pictures = pictures;
    s.level = level;
    s.moving = moving;
    return s;
}

// A speaker's file for the same movie: one cue, one hold, a comment.
const std::string speakerText = "title = \"Vortrag\"\nmovie = \"Vortrag.mp4\"\n"
                                "end_frame = 150\nfinale_from_frame = 140\n\n"
                                "[[hold]]\nframe = 50 # die Frage\nlabel = \"Frage\"\n\n"
                                "[[music]]\nframe = 0\nfile = \"a.ogg\"\nvolume = 70\n";

class MarkMode : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        fake::setLanguage("de"); // the strip as a German speaker sees it
        fake::setMovieForm(movie, 25, movieFrames);
        // Still stretches from frames 0, 50 and 110, moving pictures between.
        fake::setScanMovie(movie, 25,
                           {stretch(30, 50, false), stretch(20, 40, true), stretch(40, 200, false),
                            stretch(20, 40, true), stretch(40, 100, false), stretch(10, 40, true)});
    }

    // The front on the words with the keys pressed one after the other, then
    // a few idle examinations: the exit code, or loopEnded while still marking.
    int run(const std::vector<std::string>& words, const std::vector<int>& keys, int idle = 3) {
        // Each key gets a tapKeys call of its own and so two examinations, down and up. Hence the
        // limit: two keys and 3 idle examinations give 7, and a front still running then ends with
        // loopEnded.
        for (int k : keys)
            fake::tapKeys({k});
        fake::scriptIdleExaminations(idle);
        fake::setExaminationLimit(int(keys.size()) * 2 + idle);
        // runToExit gives -1 when the function returns by itself; then front has its result.
        // Otherwise the exit cut runFront short, front is still -1 and the exit code counts.
        int front = -1;
        int code = runToExit([&] { front = runFront(words); });
        return code == -1 ? front : code;
    }

    // Inside the fixture this name hides the global mark, which is why the tests write ::mark for
    // the state.
    int mark(const std::vector<int>& keys, int idle = 3) {
        return run({"--mark", movie}, keys, idle);
    }

    std::string file(const std::string& path) {
        std::string text;
        fileReadText(path, text, 1 << 20);
        return text;
    }

    Talk readBack() {
        Talk t;
        std::string fault;
        EXPECT_TRUE(readTalkFile(talkFileName, t, fault)) << fault;
        return t;
    }
};

std::vector<int32_t> holdFrames(const Talk& t) {
    std::vector<int32_t> frames;
    for (const TalkHold& h : t.holds)
        frames.push_back(h.frame);
    return frames;
}

TEST_F(MarkMode, OpensPausedOnFrameZeroAboveTheStripKeepingTheAspect) {
    EXPECT_EQ(mark({}), loopEnded);
    // 1024 x 768 in the 1024 x 712 above the strip: 949 x 712, centred.
    EXPECT_GE(fake::logIndexOf("moviePlace 0 37 0 949 712"), 0);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), 0);
    ASSERT_EQ(fake::display().lastTexts.size(), 2u);
    EXPECT_EQ(fake::display().lastTexts[0], "8 730 Bild 0  0:00,00  Vorschlag");
    EXPECT_EQ(::mark.stills, stills);
    EXPECT_FALSE(fake::display().lastFills.empty()); // the timeline
    EXPECT_GT(fake::display().presents, 0);
    EXPECT_EQ(fake::logIndexOf("displayPresent"), -1); // which would hide the movie
}

TEST_F(MarkMode, RightAndLeftStepOneFrameExactly) {
    mark({key::right, key::right, key::right, key::left});
    EXPECT_EQ(::mark.frame, 2);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), 2);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_EQ(fake::display().lastTexts[0], "8 730 Bild 2  0:00,08");
}

TEST_F(MarkMode, PageUpAndDownJumpBetweenStillsAndHoldsHomeAndEndToTheEnds) {
    mark({key::pageUp, key::pageUp, key::pageDown, key::end});
    EXPECT_EQ(::mark.frame, movieFrames - 1);
    fake::reset();
    SetUp();
    mark({key::right, key::right, key::right, key::right, key::right, key::h, key::pageUp,
          key::pageDown, key::pageDown});
    EXPECT_EQ(::mark.frame, 0); // 50, back to the new hold at 5, back to 0
    fake::reset();
    SetUp();
    mark({key::pageUp, key::pageUp, key::home});
    EXPECT_EQ(::mark.frame, 0);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), 0);
}

TEST_F(MarkMode, SpacePlaysAndPausesOnTheFrameShown) {
    fake::setAutoAdvance(40); // a frame per examination
    // The first Space starts the movie, the second pauses it on whatever frame it has reached by
    // then, and mark.frame has to match that picture.
    mark({key::space, key::space});
    EXPECT_FALSE(::mark.playing);
    EXPECT_GT(::mark.frame, 0);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), ::mark.frame);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
}

TEST_F(MarkMode, PlayedToItsEndTheMovieStandsPausedOnItsLastFrame) {
    fake::setAutoAdvance(400); // ten frames per examination
    mark({key::space}, 30);    // 12 s: past the movie's 6.4
    EXPECT_FALSE(::mark.playing);
    EXPECT_EQ(::mark.frame, movieFrames - 1);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), movieFrames - 1);
}

TEST_F(MarkMode, AStopRequestLeavesWithItsExitCode) {
    fake::requestStop(143);
    EXPECT_EQ(mark({}), 143);
    EXPECT_GE(fake::logIndexOf("displayClose"), 0);
}

TEST_F(MarkMode, HAddsAHoldAtTheFrameAndRemovesItThere) {
    mark({key::right, key::h});
    EXPECT_EQ(::mark.marks.holds, std::vector<int32_t>{1});
    EXPECT_EQ(fake::display().lastTexts[0], "8 730 Bild 1  0:00,04  Halt 0  [ge\u00e4ndert]");
    fake::reset();
    SetUp();
    mark({key::right, key::h, key::h});
    EXPECT_TRUE(::mark.marks.holds.empty());
    EXPECT_FALSE(markChanged());
}

// L starts the loop of the hold after the frame shown there, and takes it
// out again there; a save writes it, and the show reads it.
TEST_F(MarkMode, LSetsTheLoopOfTheHoldAfterTheFrameAndRemovesIt) {
    fake::addFile(talkFileName, speakerText);
    mark({key::right, key::right, key::l});
    EXPECT_EQ(markLoopOf(::mark.marks, 0), 2);
    EXPECT_EQ(fake::display().lastTexts[0],
              "8 730 Bild 2  0:00,08  Schleife in Halt 0  [ge\u00e4ndert]");
    EXPECT_EQ(fake::display().lastTexts[1], "8 748 Halt 0 wiederholt ab hier");
    fake::reset();
    SetUp();
    fake::addFile(talkFileName, speakerText);
    mark({key::right, key::right, key::l, key::l});
    EXPECT_EQ(markLoopOf(::mark.marks, 0), -1);
    EXPECT_EQ(fake::display().lastTexts[1], "8 748 Schleife von Halt 0 entfernt");
    EXPECT_FALSE(markChanged());
    fake::reset();
    SetUp();
    fake::addFile(talkFileName, speakerText);
    mark({key::right, key::right, key::l, key::s});
    Talk t = readBack();
    ASSERT_EQ(t.holds.size(), 1u);
    EXPECT_EQ(t.holds[0].loopFrom, 2);
    EXPECT_NE(file(talkFileName).find("frame = 50 # die Frage\nloop_from = 2\n"),
              std::string::npos);
}

// No hold after the frame, or the frame at or before the hold before: refused, said so.
TEST_F(MarkMode, LWhereNoLoopCanStartSaysWhy) {
    const std::pair<std::vector<int>, const char*> cases[] = {
        {{key::pageUp, key::right, key::l},
         "8 748 Nach diesem Bild kommt kein Halt, in den eine "
         "Schleife f\u00fchren k\u00f6nnte"},
        {{key::pageUp, key::pageUp, key::h, key::pageDown, key::l},
         "8 748 Eine Schleife beginnt nach dem Halt davor"},
    };
    for (const auto& [keys, note] : cases) {
        fake::reset();
        SetUp();
        fake::addFile(talkFileName, speakerText);
        mark(keys);
        EXPECT_EQ(markLoopOf(::mark.marks, 0), -1);
        EXPECT_EQ(markLoopOf(::mark.marks, 1), -1);
        EXPECT_EQ(fake::display().lastTexts[1], note);
    }
}

TEST_F(MarkMode, AHoldTooCloseToAnotherIsRefused) {
    // The second H comes at frame 3. A gap of 3 is refused, which fits the talk's own holds, which
    // lie more than 3 frames apart.
    mark({key::h, key::right, key::right, key::right, key::h});
    EXPECT_EQ(::mark.marks.holds, std::vector<int32_t>{0});
    EXPECT_EQ(fake::display().lastTexts[1], "8 748 Zu nah an Halt 0");
}

TEST_F(MarkMode, CWithoutACueSaysSoAndDoesNothing) {
    mark({key::right, key::c});
    EXPECT_TRUE(::mark.marks.music.empty());
    EXPECT_EQ(fake::display().lastTexts[1],
              "8 748 Keine Musik: erst einen [[music]]-Eintrag in talk.toml");
}

TEST_F(MarkMode, CCopiesTheFileAndVolumeOfTheCueBefore) {
    fake::addFile(talkFileName, speakerText);
    mark({key::pageUp, key::c});
    ASSERT_EQ(::mark.marks.music.size(), 2u);
    EXPECT_EQ(::mark.marks.music[1].frame, 50);
    EXPECT_EQ(::mark.marks.music[1].file, "a.ogg");
    EXPECT_EQ(::mark.marks.music[1].volume, 70);
}

TEST_F(MarkMode, ESetsTheEndAndTheFinaleFollowsUntilFSetsIt) {
    // Without F the finale takes the value E sets. In the second run F fixes it at 50, and a later
    // E at 110 moves the end alone.
    mark({key::pageUp, key::e});
    EXPECT_EQ(::mark.marks.endFrame, 50);
    EXPECT_EQ(::mark.marks.finaleFromFrame, 50);
    fake::reset();
    SetUp();
    mark({key::pageUp, key::f, key::pageUp, key::e});
    EXPECT_EQ(::mark.marks.finaleFromFrame, 50);
    EXPECT_EQ(::mark.marks.endFrame, 110);
}

TEST_F(MarkMode, TheEndCannotBeTheLastFrame) {
    mark({key::end, key::e});
    EXPECT_EQ(::mark.marks.endFrame, movieFrames - 2);
    EXPECT_EQ(fake::display().lastTexts[0], "8 730 Bild 159  0:06,36");
    EXPECT_EQ(fake::display().lastTexts[1], "8 748 Ende muss vor dem letzten Bild liegen");
}

TEST_F(MarkMode, SWritesANewTalkBesideTheMovieThatTheShowReads) {
    mark({key::right, key::right, key::right, key::right, key::right, key::h, key::pageUp, key::h,
          key::s});
    EXPECT_GE(fake::logIndexOf("fileReplaceText talk.toml"), 0);
    EXPECT_FALSE(fake::fileExistsNow("talk.toml.bak")); // there was no old file
    Talk t = readBack();
    EXPECT_EQ(t.title, "Vortrag");
    EXPECT_EQ(t.movie, movie);
    EXPECT_EQ(holdFrames(t), (std::vector<int32_t>{5, 50}));
    EXPECT_EQ(t.holds[1].label, "Halt 1");
    EXPECT_EQ(t.endFrame, movieFrames - 2);
    EXPECT_EQ(t.finaleFromFrame, movieFrames - 2);
    EXPECT_EQ(fake::display().lastTexts[0], "8 730 Bild 50  0:02,00  Halt 1  Vorschlag  "
                                            "[gespeichert]");
}

TEST_F(MarkMode, SEditsTheSpeakersFileAndKeepsTheOldOneAsBak) {
    fake::addFile(talkFileName, speakerText);
    // Page Up twice goes from 0 over 50 to 110. The new hold is worked into the existing text, so
    // the speaker's comment and label stay, and the .bak holds the text from before.
    mark({key::pageUp, key::pageUp, key::h, key::s});
    EXPECT_EQ(file("talk.toml.bak"), speakerText);
    std::string text = file(talkFileName);
    EXPECT_NE(text.find("frame = 50 # die Frage\nlabel = \"Frage\"\n"), std::string::npos);
    EXPECT_EQ(holdFrames(readBack()), (std::vector<int32_t>{50, 110}));
}

TEST_F(MarkMode, ATalkFolderIsMarkedWithItsOwnMovie) {
    fake::addFile(talkFileName, speakerText);
    // No movie is named after --mark; its name comes from the talk.toml that is read.
    run({"--talk", "talks/vortrag", "--mark"}, {key::pageUp, key::pageUp, key::h, key::s});
    EXPECT_GE(fake::logIndexOf("fileSetWorkingDir talks/vortrag"), 0);
    EXPECT_GE(fake::logIndexOf("movieLoad 0 Vortrag.mp4"), 0);
    EXPECT_EQ(holdFrames(readBack()), (std::vector<int32_t>{50, 110}));
}

TEST_F(MarkMode, ATalkFolderWithoutTalkTomlHasNothingToMark) {
    // With neither a movie word nor a talk.toml the front gives up with code 2 before opening a
    // display.
    EXPECT_EQ(run({"--mark"}, {}), 2);
    EXPECT_EQ(fake::logIndexOf("displayOpen 1024 768 32 Vortrag"), -1);
}

TEST_F(MarkMode, AFailedWriteIsToldAndTheOldFileStays) {
    fake::addFile(talkFileName, speakerText);
    fake::failures().replaces.insert(talkFileName);
    mark({key::pageUp, key::pageUp, key::h, key::s});
    EXPECT_EQ(file(talkFileName), speakerText);
    EXPECT_EQ(fake::display().lastTexts[1], "8 748 Nicht gespeichert: Read-only file system");
    // A failed write leaves the marks counted as unsaved, so the speaker's change is not taken for
    // stored.
    EXPECT_TRUE(markChanged());
}

TEST_F(MarkMode, EscapeLeavesAtOnceWithNothingChanged) {
    // Stepping changes the frame but no mark, so there is nothing to ask about.
    EXPECT_EQ(mark({key::right, key::escape}), 0);
    EXPECT_GE(fake::logIndexOf("displayClose"), 0);
}

TEST_F(MarkMode, EscapeWithChangesAsksAndEscapeAgainDiscards) {
    // The first Escape just asks, and the run ends by its examination limit, hence loopEnded. A
    // second one leaves with 0 and writes no file.
    EXPECT_EQ(mark({key::h, key::escape}), loopEnded);
    EXPECT_TRUE(::mark.asking);
    EXPECT_EQ(fake::display().lastTexts[1],
              "8 748 Nicht gespeichert. S: speichern, Esc: verwerfen");
    fake::reset();
    SetUp();
    EXPECT_EQ(mark({key::h, key::escape, key::escape}), 0);
    EXPECT_FALSE(fake::fileExistsNow(talkFileName));
}

// The strip and its question in the user's language, the time with its decimal point.
TEST_F(MarkMode, TheStripInTheUsersLanguage) {
    struct Case {
        const char* language;
        const char* help;     // the strip's second line at first
        const char* status;   // after H on frame 1
        const char* question; // Escape with the change unsaved
    };
    for (const Case& c :
         {Case{"de",
               "8 748 Leertaste: Start/Pause  \u2190/\u2192: Bild  Bild\u2191/\u2193: Halt  "
               "Pos1/Ende  H: Halt  C: Musik  E: Ende  F: Finale  S: speichern  Esc: beenden",
               "8 730 Bild 1  0:00,04  Halt 0  [ge\u00e4ndert]",
               "8 748 Nicht gespeichert. S: speichern, Esc: verwerfen"},
          Case{"en",
               "8 748 Space: play/pause  \u2190/\u2192: frame  PgUp/PgDn: hold  Home/End  H: "
               "hold  C: music  E: end  F: finale  S: save  Esc: quit",
               "8 730 Frame 1  0:00.04  Hold 0  [changed]",
               "8 748 Not saved. S: save, Esc: discard"}}) {
        fake::reset();
        SetUp();
        fake::setLanguage(c.language);
        mark({key::right});
        EXPECT_EQ(fake::display().lastTexts[1], c.help);
        fake::reset();
        SetUp();
        fake::setLanguage(c.language);
        mark({key::right, key::h});
        EXPECT_EQ(fake::display().lastTexts[0], c.status);
        fake::reset();
        SetUp();
        fake::setLanguage(c.language);
        mark({key::right, key::h, key::escape});
        EXPECT_EQ(fake::display().lastTexts[1], c.question);
    }
}

TEST_F(MarkMode, EscapeWithChangesThenSSavesAndLeaves) {
    // While the question is open, S saves and then leaves; in the tests above it saves and marking
    // goes on.
    EXPECT_EQ(mark({key::h, key::escape, key::s}), 0);
    EXPECT_EQ(holdFrames(readBack()), std::vector<int32_t>{0});
}
} // namespace
