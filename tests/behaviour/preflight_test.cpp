// The pre-flight check against the fake platform: one line per file, each
// problem named, the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/preflight.h"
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
    for (const std::string& path : talkFiles)
        EXPECT_NE(o.out.find("found    " + path + ":"), std::string::npos) << path;
    EXPECT_NE(o.out.find("found    Cinematics.avi: movie, 25.000 frames/s, 4000 frames, 1024x768"),
              std::string::npos);
    EXPECT_NE(o.out.find("found    GFX\\ende.ogg: sound, 60.0 s"), std::string::npos);
    EXPECT_NE(o.out.find("reaches  Cinematics.avi: every hold and the end of the show "
                         "(4000 frames, 3404 needed)"),
              std::string::npos);
    EXPECT_NE(o.out.find("read     Cinematics.avi: every picture decoded (4000 pictures, to "
                         "2:39.9)"),
              std::string::npos);
    EXPECT_NE(o.out.find("all is well"), std::string::npos);
    EXPECT_EQ(o.out.find("PROBLEM"), std::string::npos);
    // Without a talk file it is the built-in talk that is checked, and it says so first.
    EXPECT_EQ(o.out.rfind("no talk.toml in .: checking the built-in talk\n", 0), 0u) << o.out;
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
    EXPECT_EQ(fake::logStartingWith("movieProbe"),
              std::vector<std::string>{"movieProbe Cinematics.avi"});
}

struct ReadCase {
    const char* name;
    std::vector<fake::ScanStretch> movie; // the main movie's pictures
    std::vector<std::string> lines;       // told, each a whole line
};

fake::ScanStretch pictures(int count, bool damaged = false) {
    fake::ScanStretch s;
    s.pictures = count;
    s.damaged = damaged;
    return s;
}

// Every picture of the main movie is decoded: a stretch that cannot be is
// named with its times, pictures that end early with where they end.
TEST_F(Preflight, EveryPictureIsReadAndDamageNamedWithItsTime) {
    const ReadCase cases[] = {
        {"damaged in the middle",
         {pictures(40), pictures(20, true), pictures(100), pictures(5, true), pictures(3835)},
         {"damaged  Cinematics.avi: pictures that cannot be decoded from 0:01.5 to 0:02.4",
          "damaged  Cinematics.avi: pictures that cannot be decoded from 0:06.3 to 0:06.6",
          "PROBLEM: Cinematics.avi: damaged from 0:01.5 to 0:02.4",
          "PROBLEM: Cinematics.avi: damaged from 0:06.3 to 0:06.6", "2 problem(s)"}},
        {"cut short",
         {pictures(100), pictures(3900, true)},
         {"short    Cinematics.avi: the pictures end at 0:03.9 of 2:40.0: the file is cut short "
          "or cannot be read from there",
          "PROBLEM: Cinematics.avi: cut short at 0:03.9", "1 problem(s)"}},
    };
    for (const ReadCase& c : cases) {
        fake::reset();
        for (const std::string& path : talkFiles)
            fake::addFile(path);
        fake::setScanMovie("Cinematics.avi", 25, c.movie);
        Outcome o = check();
        EXPECT_EQ(o.code, 1) << c.name;
        for (const std::string& line : c.lines)
            EXPECT_NE(o.out.find(line + "\n"), std::string::npos) << c.name << ": " << line << "\n"
                                                                  << o.out;
        EXPECT_EQ(o.out.find("read     Cinematics.avi"), std::string::npos) << o.out;
    }
}

// On a terminal a bar shows how much of each movie has been read.
TEST_F(Preflight, TheReadingShowsABarOnATerminal) {
    fake::setErrorTerminal(true);
    testing::internal::CaptureStderr();
    Outcome o = check();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(o.code, 0) << o.out;
    for (const char* movie : {"intro.mpg", "Cinematics.avi", "Cinematics 800600.avi"})
        EXPECT_NE(
            err.find(std::string("\rreading ") + movie + " [" + std::string(40, '#') + "] 100%\n"),
            std::string::npos)
            << movie << "\n"
            << err;
}

TEST_F(Preflight, ATalkFolderWithoutATalkFileIsNamed) {
    testing::internal::CaptureStdout();
    runPreflight("", "/talks/kurz");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("no talk.toml in /talks/kurz: checking the built-in talk\n", 0), 0u) << out;
}
} // namespace
