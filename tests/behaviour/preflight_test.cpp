// The pre-flight check against the fake platform: one line per file, each
// problem named, the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/preflight.h"
#include "tests/fake/fake.h"

namespace {
// SetUp and the whole-talk test both read this list, and MissingFilesAreNamedAndNotProbed depends
// on its length: ten names less the one file present give "9 problem(s)".
const std::vector<std::string> talkFiles = {"intro.mpg",
                                            "Cinematics.avi",
                                            "Cinematics 800600.avi",
                                            "GFX\\ende.ogg",
                                            "GFX\\explode.ogg",
                                            "GFX\\start.wav",
                                            "background01.ogg",
                                            "GFX\\background_2.ogg",
                                            "GFX\\background_3.ogg",
                                            "GFX\\background_4_lang.ogg"};

struct Outcome {
    int code;
    std::string out;
};

// GoogleTest allows one stdout capture at a time, so it starts and ends here. The check has to run
// before the text is fetched, because fetching ends the capture.
Outcome check() {
    testing::internal::CaptureStdout();
    int code = runPreflight();
    return Outcome{code, testing::internal::GetCapturedStdout()};
}

class Preflight : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first, since it also drops the files a test has added;
        // MissingFilesAreNamedAndNotProbed uses it for just that.
        fake::reset();
        for (const std::string& path : talkFiles)
            fake::addFile(path);
    }
};

TEST_F(Preflight, AWholeTalkPassesWithALinePerFile) {
    Outcome o = check();
    EXPECT_EQ(o.code, 0) << o.out;
    // The status word is padded to nine characters, so "found" takes four spaces and "missing"
    // two; the search texts must keep that padding.
    for (const std::string& path : talkFiles)
        EXPECT_NE(o.out.find("found    " + path + ":"), std::string::npos) << path;
    EXPECT_NE(o.out.find("found    Cinematics.avi: movie, 25.000 frames/s, 4000 frames, 1024x768"),
              std::string::npos);
    EXPECT_NE(o.out.find("found    GFX\\ende.ogg: sound, 60.0 s"), std::string::npos);
    // Frames count from 0, so 3404 needed frames means that frame 3403 must exist.
    EXPECT_NE(o.out.find("reaches  Cinematics.avi: every hold and the end of the show "
                         "(4000 frames, 3404 needed)"),
              std::string::npos);
    EXPECT_NE(o.out.find("all is well"), std::string::npos);
    EXPECT_EQ(o.out.find("PROBLEM"), std::string::npos);
    // The check must leave the screen, the windows and the sound device alone. Movies may be
    // probed, which is logged as movieProbe, but not loaded.
    EXPECT_TRUE(fake::logStartingWithAny({"display", "window", "soundInit", "movieLoad"}).empty());
}

TEST_F(Preflight, EveryProblemIsNamed) {
    fake::setMovieForm("Cinematics 800600.avi", 25, 3403); // one frame short of the last hold
    // One injected load failure is worded by the kind of file: "not a movie" for intro.mpg, "not
    // playable" for the music.
    fake::failures().loads = {"intro.mpg", "GFX\\background_3.ogg"};
    fake::setMovieForm("Cinematics.avi", 25, 3404); // just enough
    Outcome o = check();
    EXPECT_EQ(o.code, 1);
    for (const char* problem : {"PROBLEM: intro.mpg: not a movie",
                                "PROBLEM: Cinematics 800600.avi: too short (3403 frames, 3404 "
                                "needed)",
                                "PROBLEM: GFX\\background_3.ogg: not playable", "3 problem(s)"})
        EXPECT_NE(o.out.find(problem), std::string::npos) << problem << "\n" << o.out;
    // This cannot match the low-quality movie's problem line, where a space and not a dot follows
    // "Cinematics".
    EXPECT_EQ(o.out.find("PROBLEM: Cinematics.avi"), std::string::npos);
}

TEST_F(Preflight, MissingFilesAreNamedAndNotProbed) {
    fake::reset();
    fake::addFile("Cinematics.avi");
    Outcome o = check();
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.out.find("missing  GFX\\start.wav"), std::string::npos);
    EXPECT_NE(o.out.find("PROBLEM: GFX\\background_4_lang.ogg: missing"), std::string::npos);
    EXPECT_NE(o.out.find("9 problem(s)"), std::string::npos);
    // The whole list is compared, so a probe of either missing movie would fail the test.
    EXPECT_EQ(fake::logStartingWith("movieProbe"),
              std::vector<std::string>{"movieProbe Cinematics.avi"});
}
} // namespace
