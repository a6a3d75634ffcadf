// Marks put into a speaker's talk.toml as an edit of its text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "talk/talk_edit.h"
#include "talk/talk_file.h"
#include "tests/fake/fake.h"

namespace {
// The cases quote pieces of this text byte for byte, so a change here has to be repeated there. It
// must stay above editCases, which copies it during initialisation, and that runs from top to
// bottom within a file.
const std::string speakerText = R"(# Mein Vortrag
title = "Vortrag"
movie = "Vortrag.mp4"
end_frame = 335 # the credits end here
finale_from_frame = 280
launcher_text = "Hallo"

[effects]
closing = ""

# Der Anfang
[[hold]]
frame = 60
label = "Anfang"

[[hold]]
frame = 130  # die Frage
label = "Frage"

[[music]]
frame = 0
file = "a.ogg"
volume = 80

[[hold]]
frame = 200
label = "Antwort"
)";

// Has to agree with speakerText number for number; any difference would count as an edit and break
// the case in which nothing changed.
TalkMarks speakerMarks() {
    TalkMarks m;
    m.holds = {60, 130, 200};
    m.music = {TalkCue{0, "a.ogg", 80}};
    m.endFrame = 335;
    m.finaleFromFrame = 280;
    return m;
}

// speakerText with `from` replaced by `to` (once; the case fails when absent).
std::string replaced(const std::string& from, const std::string& to) {
    std::string text = speakerText;
    // Runs while editCases is being initialised, before any test, so an absent piece is reported
    // through the expected text, where the comparison then shows it.
    size_t at = text.find(from);
    if (at == std::string::npos) return "missing: " + from;
    return text.replace(at, from.size(), to);
}

struct EditCase {
    const char* name;
    std::function<void(TalkMarks&)> change;
    std::string expected;
};

const EditCase editCases[] = {
    {"nothing changed: every byte stays", [](TalkMarks&) {}, speakerText},
    {"a removed hold's table goes, the comment beside another hold stays",
     [](TalkMarks& m) {
         m.holds = {60, 200};
     },
     replaced("\n[[hold]]\nframe = 130  # die Frage\nlabel = \"Frage\"\n", "")},
    {"a removed hold takes the comment right above it along",
     [](TalkMarks& m) {
         m.holds = {130, 200};
     },
     replaced("\n# Der Anfang\n[[hold]]\nframe = 60\nlabel = \"Anfang\"\n", "")},
    {"a new hold stands before the next later hold, labelled by its index",
     [](TalkMarks& m) {
         m.holds = {60, 100, 130, 200};
     },
     replaced("[[hold]]\nframe = 130", "[[hold]]\nframe = 100\nlabel = \"Halt 1\"\n\n"
                                       "[[hold]]\nframe = 130")},
    {"a new first hold stands above the comment of the hold after it",
     [](TalkMarks& m) {
         m.holds = {10, 60, 130, 200};
     },
     replaced("# Der Anfang\n", "[[hold]]\nframe = 10\nlabel = \"Halt 0\"\n\n# Der Anfang\n")},
    {"a new last hold follows the last hold table",
     [](TalkMarks& m) {
         m.holds = {60, 130, 200, 300};
     },
     speakerText + "\n[[hold]]\nframe = 300\nlabel = \"Halt 3\"\n"},
    {"end_frame changes its value, its comment stays", [](TalkMarks& m) { m.endFrame = 320; },
     replaced("end_frame = 335 # the", "end_frame = 320 # the")},
    {"finale_from_frame changes its value", [](TalkMarks& m) { m.finaleFromFrame = 250; },
     replaced("finale_from_frame = 280", "finale_from_frame = 250")},
    {"a new cue follows the last music table",
     [](TalkMarks& m) {
         m.music.push_back(TalkCue{150, "a.ogg", 80});
     },
     replaced("volume = 80\n", "volume = 80\n\n[[music]]\nframe = 150\nfile = \"a.ogg\"\n"
                               "volume = 80\n")},
    {"a removed cue's table goes", [](TalkMarks& m) { m.music.clear(); },
     replaced("\n[[music]]\nframe = 0\nfile = \"a.ogg\"\nvolume = 80\n", "")},
    {"a loop is put right after its hold's frame",
     [](TalkMarks& m) {
         m.loops = {-1, 100, -1};
     },
     replaced("frame = 130  # die Frage\n", "frame = 130  # die Frage\nloop_from = 100\n")},
    {"a new hold with a loop has it after its frame",
     [](TalkMarks& m) {
         m.holds = {60, 100, 130, 200};
         m.loops = {-1, 70, -1, -1};
     },
     replaced("[[hold]]\nframe = 130",
              "[[hold]]\nframe = 100\nloop_from = 70\nlabel = \"Halt 1\"\n\n"
              "[[hold]]\nframe = 130")},
};

// A hold of the speaker's with a loop and a wait of its own.
const std::string loopText = replaced("frame = 200\n", "frame = 200\nloop_from = 150 # the turn\n"
                                                       "advance_after = 2.5\n");

TalkMarks loopMarks() {
    TalkMarks m = speakerMarks();
    m.loops = {-1, -1, 150};
    return m;
}

// The loop's line changes its number or goes; the wait stays whatever the marks do.
TEST(TalkEditAlone, ALoopIsSetOrTakenOutAndTheWaitStays) {
    fake::setLanguage("de");
    auto edited = [](int32_t loop) {
        TalkMarks m = loopMarks();
        m.loops[2] = loop;
        return talkEditText(loopText, m);
    };
    EXPECT_EQ(edited(150), loopText);
    EXPECT_EQ(edited(160), replaced("frame = 200\n", "frame = 200\nloop_from = 160 # the turn\n"
                                                     "advance_after = 2.5\n"));
    EXPECT_EQ(edited(-1), replaced("frame = 200\n", "frame = 200\nadvance_after = 2.5\n"));
    TalkMarks moved = loopMarks();
    moved.holds = {60, 130, 200, 300}; // a new hold after it: the loop and the wait stay
    moved.loops = {-1, -1, 150, -1};
    EXPECT_EQ(talkEditText(loopText, moved),
              loopText + "\n[[hold]]\nframe = 300\nlabel = \"Halt 3\"\n");
    fake::reset();
    fake::addFile(talkFileName, loopText);
    Talk read;
    std::string fault;
    ASSERT_TRUE(readTalkFile(talkFileName, read, fault)) << fault;
    EXPECT_EQ(talkMarks(read).loops, (std::vector<int32_t>{-1, -1, 150}));
    EXPECT_EQ(read.holds[2].advanceAfter, 2.5);
}

// The new holds' labels as a German speaker's file has them.
class TalkEdit : public ::testing::TestWithParam<EditCase> {
  protected:
    void SetUp() override { fake::setLanguage("de"); }
};

TEST_P(TalkEdit, EditsOnlyWhatChanged) {
    TalkMarks marks = speakerMarks();
    GetParam().change(marks);
    EXPECT_EQ(talkEditText(speakerText, marks), GetParam().expected);
}

// The show reads the edited file and holds on exactly the marked frames.
TEST_P(TalkEdit, TheEditedFileReadsBackWithTheMarks) {
    fake::reset();
    TalkMarks marks = speakerMarks();
    GetParam().change(marks);
    fake::addFile(talkFileName, talkEditText(speakerText, marks));
    Talk read;
    std::string fault;
    ASSERT_TRUE(readTalkFile(talkFileName, read, fault)) << fault;
    TalkMarks back = talkMarks(read);
    EXPECT_EQ(back.holds, marks.holds);
    for (size_t i = 0; i < marks.holds.size(); ++i)
        EXPECT_EQ(markLoopOf(back, i), markLoopOf(marks, i)) << i;
    ASSERT_EQ(back.music.size(), marks.music.size());
    for (size_t i = 0; i < marks.music.size(); ++i)
        EXPECT_EQ(back.music[i].frame, marks.music[i].frame);
    EXPECT_EQ(back.endFrame, marks.endFrame);
    EXPECT_EQ(back.finaleFromFrame, marks.finaleFromFrame);
    EXPECT_EQ(read.texts.launcherText, "Hallo"); // other keys kept
    EXPECT_EQ(read.effects.closing, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TalkEdit, ::testing::ValuesIn(editCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                             // The cases' own names hold spaces and commas, which test names do
                             // not allow, so the index stands in for them.
                             return "case" + std::to_string(info.index);
                         });

TEST(TalkEditAlone, ANewHoldsLabelInTheUsersLanguage) {
    fake::setLanguage("en");
    EXPECT_EQ(markHoldLabel(3), "Hold 3");
    fake::setLanguage("de");
    EXPECT_EQ(markHoldLabel(3), "Halt 3");
}

TEST(TalkEditAlone, AHoldInAFileWithoutHoldsGoesAtTheEnd) {
    fake::setLanguage("de");
    std::string text = "title = \"T\"\nmovie = \"m.mp4\"\nend_frame = 10\nfinale_from_frame = 10\n";
    TalkMarks marks;
    marks.holds = {5};
    marks.endFrame = marks.finaleFromFrame = 10;
    EXPECT_EQ(talkEditText(text, marks), text + "\n[[hold]]\nframe = 5\nlabel = \"Halt 0\"\n");
}
} // namespace
