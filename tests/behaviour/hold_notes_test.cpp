// The speaker's notes of a hold: read from talk.toml over several lines,
// printed so that they read back, kept and dropped with their hold by --mark.
#include <gtest/gtest.h>

#include <string>

#include "talk/talk.h"
#include "talk/talk_edit.h"
#include "talk/talk_file.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/fake/fake.h"
#include "tests/support/show_records.h"

namespace {
const std::string head = "title = \"Notizen\"\n"
                         "movie = \"Kurz.avi\"\n"
                         "end_frame = 335\n"
                         "finale_from_frame = 280\n";

Talk readBack(const std::string& text) {
    fake::reset();
    fake::addFile(talkFileName, text);
    Talk read;
    std::string fault;
    EXPECT_TRUE(readTalkFile(talkFileName, read, fault)) << fault;
    return read;
}

struct NotesCase {
    const char* name;
    std::string written; // the value after "notes = "
    std::string notes;   // what the hold's notes read as
};

const NotesCase notesCases[] = {
    {"one line", "\"Begrüßung, dann Frage ans Publikum\"", "Begrüßung, dann Frage ans Publikum"},
    {"several lines; the break after the opening quotes is dropped",
     "\"\"\"\nErst das Bild zeigen.\n  Dann: „Warum?“ 🙂\n\"\"\"",
     "Erst das Bild zeigen.\n  Dann: „Warum?“ 🙂\n"},
    {"a line ending in CR LF is one break", "\"\"\"\r\nA\r\nB\"\"\"", "A\nB"},
    {"literal lines keep backslashes", "'''\nC:\\Folien\\n\n# kein Kommentar'''",
     "C:\\Folien\\n\n# kein Kommentar"},
    {"empty notes are none", "\"\"", ""},
};

class HoldNotes : public ::testing::TestWithParam<NotesCase> {};

TEST_P(HoldNotes, ReadAsWritten) {
    Talk t = readBack(head + "[[hold]]\nframe = 60\nnotes = " + GetParam().written +
                      "\nlabel = \"A\"\n[[hold]]\nframe = 130\n");
    ASSERT_EQ(t.holds.size(), 2u);
    EXPECT_EQ(t.holds[0].notes, GetParam().notes);
    EXPECT_EQ(t.holds[0].label, "A");
    EXPECT_EQ(t.holds[1].notes, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, HoldNotes, ::testing::ValuesIn(notesCases),
                         [](const ::testing::TestParamInfo<NotesCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(HoldNotesFaults, NotesThatAreNoTextAreNamedWithTheirLine) {
    fake::reset();
    fake::addFile(talkFileName, head + "[[hold]]\nframe = 60\nnotes = 3\n");
    Talk read;
    std::string fault;
    EXPECT_FALSE(readTalkFile(talkFileName, read, fault));
    EXPECT_EQ(fault, "talk.toml:7: 'notes' in [[hold]] must be a text");
}

// Notes that a careless printer would break: quotes, backslashes, a closing
// quote at the end, lines that look like comments, tables or blanks.
TEST(HoldNotesPrinted, PrintedNotesReadBackExactly) {
    const std::string tricky[] = {
        "eine Zeile",
        "zwei\nZeilen",
        "Zitat: \"\"\"drei\"\"\"\nund \\n kein Umbruch\n",
        "[[hold]]\nframe = 5\n# Kommentar\n\n",
        "\tTab und Ende mit Anführung\"",
        "\n",
    };
    Talk t = builtInTalk();
    for (size_t i = 0; i < std::size(tricky); ++i)
        t.holds[i].notes = tricky[i];
    Talk back = readBack(talkToml(t));
    ASSERT_EQ(back.holds.size(), t.holds.size());
    for (size_t i = 0; i < t.holds.size(); ++i) {
        EXPECT_EQ(back.holds[i].notes, t.holds[i].notes) << "hold " << i;
        EXPECT_EQ(back.holds[i].frame, t.holds[i].frame);
    }
    EXPECT_NE(talkToml(t).find("notes = \"\"\"\nzwei\nZeilen\"\"\"\n"), std::string::npos);
}

TEST(HoldNotesHelper, NotesByHoldIndex) {
    resetShowForTest();
    talk.holds[2].notes = "Hier langsam";
    EXPECT_EQ(talkHoldNotes(2), "Hier langsam");
    EXPECT_EQ(talkHoldNotes(3), "");
    EXPECT_EQ(talkHoldNotes(-1), "");
    EXPECT_EQ(talkHoldNotes(int(talk.holds.size())), "");
    resetShowForTest();
}

// A talk.toml whose notes end in lines that look like a comment and like a
// table's header, around the hold that --mark removes.
const std::string markedText = head + R"(
[[hold]]
frame = 60
label = "Anfang"
notes = """
Hallo
# noch kein Kommentar"""
[[hold]]
frame = 130
notes = '''
Diese Notiz geht mit
[[hold]]

# auch dies'''
label = "weg"

# Der Schluss
[[hold]]
frame = 200
notes = "bleibt"
)";

TalkMarks marksOf(std::vector<int32_t> holds) {
    TalkMarks m;
    m.holds = holds;
    m.endFrame = 335;
    m.finaleFromFrame = 280;
    return m;
}

TEST(HoldNotesMarked, ARemovedHoldTakesItsNotesAlongAndTheOthersKeepTheirs) {
    std::string edited = talkEditText(markedText, marksOf({60, 200}));
    size_t from = markedText.find("[[hold]]\nframe = 130");
    size_t to = markedText.find("\n# Der Schluss");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(edited, markedText.substr(0, from) + markedText.substr(to));
    Talk back = readBack(edited);
    ASSERT_EQ(back.holds.size(), 2u);
    EXPECT_EQ(back.holds[0].notes, "Hallo\n# noch kein Kommentar");
    EXPECT_EQ(back.holds[1].notes, "bleibt");
}

TEST(HoldNotesMarked, RemovingTheHoldAboveAMultiLineNoteLeavesTheNoteWhole) {
    std::string edited = talkEditText(markedText, marksOf({130, 200}));
    Talk back = readBack(edited);
    ASSERT_EQ(back.holds.size(), 2u);
    EXPECT_EQ(back.holds[0].frame, 130);
    EXPECT_EQ(back.holds[0].notes, "Diese Notiz geht mit\n[[hold]]\n\n# auch dies");
    EXPECT_EQ(back.holds[0].label, "weg");
    EXPECT_EQ(edited.find("Hallo"), std::string::npos);
}

TEST(HoldNotesMarked, NewHoldsStandOutsideTheNotes) {
    std::string edited = talkEditText(markedText, marksOf({60, 100, 130, 200, 300}));
    Talk back = readBack(edited);
    ASSERT_EQ(back.holds.size(), 5u);
    EXPECT_EQ(back.holds[0].notes, "Hallo\n# noch kein Kommentar");
    EXPECT_EQ(back.holds[1].frame, 100);
    EXPECT_EQ(back.holds[1].notes, "");
    EXPECT_EQ(back.holds[2].notes, "Diese Notiz geht mit\n[[hold]]\n\n# auch dies");
    EXPECT_EQ(back.holds[3].notes, "bleibt");
    EXPECT_EQ(back.holds[4].frame, 300);
}
} // namespace
