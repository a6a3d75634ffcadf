// --choose-talk: the talk folder chosen in a folder chooser, remembered for the next time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/fake/fake.h"
#include "tests/support/show_records.h"

namespace {
const std::string chooserTitle = "Talk folder"; // in English, as the fake speaks

std::string lastTalkFile() {
    return fileUserStateDir() + "/velandor/last-talk";
}

struct ChooserCase {
    const char* name;
    std::vector<std::string> words; // after the program's name; --list-screens ends the run
    std::string lastTalk;           // the remembered file's text; "": no file
    std::string answer;             // what the user chooses; "": cancelled
    std::string opensAt;            // where the chooser opens; "-": no chooser
    int exitCode;
    std::string entered;    // the talk folder entered; "": none
    std::string remembered; // the remembered file's text afterwards; "": none
};

class TalkChooser : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(TalkChooser, ChoosesEntersAndRemembers) {
    const ChooserCase& c = GetParam();
    setenv("XDG_CONFIG_HOME", "/nonexistent/velandor-test", 1); // no show.conf of the machine
    fake::reset();
    resetShowForTest();
    if (!c.lastTalk.empty()) fake::addFile(lastTalkFile(), c.lastTalk);
    fake::setChosenFolder(c.answer);
    ::testing::internal::CaptureStdout();
    int code = runFront(c.words);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, c.exitCode);
    int chooser = fake::logIndexOf("windowChooseFolder " + chooserTitle + " / " + c.opensAt);
    if (c.opensAt == "-")
        EXPECT_EQ(fake::logIndexOf("windowChooseFolder"), -1);
    else
        EXPECT_GE(chooser, 0);
    if (c.entered.empty())
        EXPECT_EQ(fake::logIndexOf("fileSetWorkingDir"), -1);
    else
        EXPECT_GT(fake::logIndexOf("fileSetWorkingDir " + c.entered), chooser);
    std::string text;
    bool kept = fileReadText(lastTalkFile(), text, 4096);
    EXPECT_EQ(kept ? text : "", c.remembered);
    for (const std::string& entry : fake::log())
        EXPECT_NE(entry.rfind("windowOpen", 0), 0u) << entry; // no other window before it
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TalkChooser,
    ::testing::Values(ChooserCase{"firstChoice",
                                  {"--choose-talk", "--list-screens"},
                                  "",
                                  "/talks/own",
                                  "",
                                  0,
                                  "/talks/own",
                                  "/talks/own\n"},
                      ChooserCase{"opensAtTheLastOne",
                                  {"--choose-talk", "--list-screens"},
                                  "/talks/last\n",
                                  "/talks/next",
                                  "/talks/last",
                                  0,
                                  "/talks/next",
                                  "/talks/next\n"},
                      ChooserCase{"elseAtTheSettingsFolder",
                                  {"--choose-talk", "--talk", "/talks/set", "--list-screens"},
                                  "",
                                  "/talks/set",
                                  "/talks/set",
                                  0,
                                  "/talks/set",
                                  "/talks/set\n"},
                      ChooserCase{"cancelledEndsAtOnce",
                                  {"--choose-talk", "--list-screens"},
                                  "/talks/last\n",
                                  "",
                                  "/talks/last",
                                  0,
                                  "",
                                  "/talks/last\n"},
                      ChooserCase{"unattendedChoosesNothing",
                                  {"--choose-talk", "--unattended", "--talk", "/talks/set",
                                   "--list-screens"},
                                  "",
                                  "/talks/other",
                                  "-",
                                  0,
                                  "/talks/set",
                                  ""},
                      ChooserCase{"withoutTheOptionNoChooser",
                                  {"--talk", "/talks/set", "--list-screens"},
                                  "",
                                  "/talks/other",
                                  "-",
                                  0,
                                  "/talks/set",
                                  ""}),
    [](const ::testing::TestParamInfo<ChooserCase>& info) { return info.param.name; });
} // namespace
