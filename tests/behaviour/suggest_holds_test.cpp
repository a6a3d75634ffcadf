// Suggested holds: the still stretches found in a movie read through the fake
// movie scan, and the talk.toml that --suggest-holds prints from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/suggest_holds.h"
#include "show/options.h"
#include "tests/behaviour/show_fixture.h"

namespace {
using fake::ScanStretch;

// Registered in the fake scan and then handed to suggestedStills, so both have to use this same
// path; the log check below also spells it out.
constexpr const char* moviePath = "talk.mp4";

// Motion that ends or separates stills. Its length does not matter: 200 such pictures still give
// an empty list in NoStillsAtAll.
ScanStretch moving(int pictures) {
    ScanStretch s;
    s.pictures = pictures;
    s.level = 40;
    s.moving = true;
    return s;
}

// Two stills in a row need different levels to count as two: 30 pictures at level 50, then 30 at
// level 200, give stills at 0 and 30.
ScanStretch still(int pictures, int level = 120) {
    ScanStretch s;
    s.pictures = pictures;
    s.level = level;
    return s;
}

// Takes and returns the stretch by value, as marked and lasting do, so that it can wrap a call of
// still() inside a case.
ScanStretch noisy(ScanStretch s, int noise) {
    s.noise = noise;
    return s;
}

// Sets how small a change is still seen: 8 after a plain still begins a new one, while 3 lets the
// first run on.
ScanStretch marked(ScanStretch s, int pixels) {
    s.markPixels = pixels;
    return s;
}

// Makes a picture stand for several frames, so that pictures and frames no longer count alike. One
// still picture lasting 40 frames is 1.6 s at 25 frames/s and therefore long enough.
ScanStretch lasting(ScanStretch s, int frames) {
    s.frameStep = frames;
    return s;
}

// A fade from black to level 120 in steps of two levels a picture: no step
// is a visible change, but the whole fade is.
std::vector<ScanStretch> slowFade() {
    std::vector<ScanStretch> fade;
    // Gives 61 pictures, or 2.44 s at 25 frames/s. Comparing only neighbouring pictures would
    // wrongly report a still here.
    for (int level = 0; level <= 120; level += 2)
        fade.push_back(still(1, level));
    return fade;
}

// Needed because slowFade returns a whole list, which cannot stand among single stretches in a
// case's braces.
std::vector<ScanStretch> joined(std::vector<std::vector<ScanStretch>> parts) {
    std::vector<ScanStretch> all;
    for (const std::vector<ScanStretch>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Plays the scripted movie through suggestedStills on a freshly reset fake, so that the picture
// count and the log read afterwards belong to this one scan. A fault fails the test but the frames
// found are returned all the same.
std::vector<int> stillsOf(double fps, const std::vector<ScanStretch>& movie) {
    fake::reset();
    fake::setScanMovie(moviePath, fps, movie);
    MovieScanFacts facts;
    std::string fault;
    std::vector<int> stills = suggestedStills(moviePath, facts, fault, true);
    EXPECT_EQ(fault, "");
    return stills;
}

struct StillCase {
    const char* name;
    double fps;
    std::vector<ScanStretch> movie;
    // First frame of each expected still, counted from 0: after moving(10) a still begins at frame
    // 10.
    std::vector<int> stills;
};

class StillStretches : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillStretches, AreFoundByTheirFirstFrame) {
    EXPECT_EQ(stillsOf(GetParam().fps, GetParam().movie), GetParam().stills);
}

// The limit is one second of show time, with exactly one second included. At 29.97 frames/s 30
// frames last 1.001 s and count, while 29 last 0.968 s and do not, so only frame 5 is expected.
// The names become part of the test names and may therefore hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StillStretches,
    ::testing::Values(
        StillCase{"ExactlyOneSecond", 25, {moving(10), still(25), moving(10)}, {10}},
        StillCase{"JustUnderOneSecond", 25, {moving(10), still(24), moving(10)}, {}},
        StillCase{"AtTheVeryStart", 25, {still(30), moving(10)}, {0}},
        StillCase{"AtTheEndOneSecond", 25, {moving(10), still(25)}, {10}},
        StillCase{"AtTheEndJustUnder", 25, {moving(10), still(24)}, {}},
        StillCase{"NoiseBelowTheThreshold", 25, {moving(5), noisy(still(40), 8), moving(5)}, {5}},
        StillCase{"NoStillsAtAll", 25, {moving(200)}, {}},
        StillCase{"OneStillAfterAnother", 25, {still(30, 50), still(30, 200), moving(5)}, {0, 30}},
        StillCase{"ASmallChangeOfASlide", 25, {still(30), marked(still(30), 8)}, {0, 30}},
        StillCase{"AChangeTooSmallToSee", 25, {still(30), marked(still(30), 3), moving(5)}, {0}},
        StillCase{"ASlowFadeIsNoStill", 25, joined({{moving(5)}, slowFade(), {moving(5)}}), {}},
        StillCase{"OneLongPicture", 25, {moving(10), lasting(still(1), 40), moving(10)}, {10}},
        StillCase{"ARateOfNoWholeFrames", 29.97, {moving(5), still(30), moving(5), still(29)}, {5}},
        StillCase{"AllStill", 25, {still(100)}, {0}}),
    [](const ::testing::TestParamInfo<StillCase>& info) { return std::string(info.param.name); });

// The movie is read once to its end and closed; no window, no player.
TEST(SuggestHolds, TheMovieIsReadThroughOnceAndClosed) {
    stillsOf(25, {moving(10), still(30), moving(10)});
    EXPECT_EQ(fake::scanPicturesTaken(), 50);
    EXPECT_EQ(fake::log(), (std::vector<std::string>{"movieScanOpen talk.mp4", "movieScanClose"}));
}

void freshFront() {
    // The environment and the global options outlive a single test, so both are set anew before
    // the command line is run.
    setenv("XDG_CONFIG_HOME", "/nonexistent/velandor-test", 1); // no show.conf of the machine
    fake::reset();
    options = ShowOptions{};
}

// Stills at 0:00, 0:04.4, 1:43.2 and 61:00.7 of a 25 frames/s movie.
TEST(SuggestHolds, ThePrintedTalkHoldsOnEveryStillAndEndsAtTheLast) {
    freshFront();
    // The stretches add up to the expected frames: 40 + 70 = 110, then + 30 + 2440 = 2580, then +
    // 50 + 88887 = 91517. The 3 moving pictures at the end show that end_frame is the last still
    // and not the movie's last frame.
    fake::setScanMovie("media/Mein Vortrag.v2.mp4", 25,
                       {still(40), moving(70), still(30, 200), moving(2440), still(50),
                        moving(88887), still(25, 30), moving(3)});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int code = runFront({"--suggest-holds", "media/Mein Vortrag.v2.mp4"});
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    // Checked only after both captures have ended, since a failure message printed during a
    // capture would be swallowed.
    EXPECT_EQ(code, 0) << err;
    // The title loses the folder and only the last extension. Times are cut to whole seconds, not
    // rounded (91517 / 25 = 3660.68 s gives 61:00), and minutes run on past 60.
    EXPECT_EQ(out, "# A talk for velandor: put it into the talk folder as talk.toml.\n"
                   "title = 'Mein Vortrag.v2'\n"
                   "movie = 'media/Mein Vortrag.v2.mp4'\n"
                   "end_frame = 91517\n"
                   "finale_from_frame = 91517\n"
                   "\n[[hold]]\nframe = 0\nlabel = 'Halt 0 (0:00)'\n"
                   "\n[[hold]]\nframe = 110\nlabel = 'Halt 1 (0:04)'\n"
                   "\n[[hold]]\nframe = 2580\nlabel = 'Halt 2 (1:43)'\n"
                   "\n[[hold]]\nframe = 91517\nlabel = 'Halt 3 (61:00)'\n");
    EXPECT_EQ(fake::logStartingWithAny({"display", "window", "movieLoad", "movieInit"}),
              std::vector<std::string>{});
}

// The talk of a movie without a still plays it to its last frame.
TEST(SuggestHolds, WithoutStillsTheTalkEndsAtTheLastFrame) {
    fake::reset();
    // With 300 frames counted from 0 the last one is 299, which serves as both the end and the
    // start of the finale.
    Talk t = suggestedTalk("clip.mkv", {}, MovieScanFacts{30, 300});
    EXPECT_EQ(t.title, "clip");
    EXPECT_TRUE(t.holds.empty());
    EXPECT_EQ(t.endFrame, 299);
    EXPECT_EQ(t.finaleFromFrame, 299);
}

TEST(SuggestHolds, AMovieThatCannotBeReadIsOneLineAndExitOne) {
    freshFront();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int code = runFront({"--suggest-holds", "nosuch.mp4"});
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    // Standard output carries the talk, so a failed scan must leave it empty and put its message
    // on standard error.
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "presenter: nosuch.mp4: missing\n");
}

// On a terminal a bar shows how much of the movie was read, redrawn in place;
// elsewhere (a pipe, a log) nothing of it is written.
TEST(SuggestHolds, TheProgressBarIsDrawnOnlyOnATerminal) {
    for (bool terminal : {false, true}) {
        fake::reset();
        fake::setErrorTerminal(terminal);
        fake::setScanMovie(moviePath, 25, {moving(4)});
        MovieScanFacts facts;
        std::string fault;
        ::testing::internal::CaptureStderr();
        suggestedStills(moviePath, facts, fault, true);
        std::string err = ::testing::internal::GetCapturedStderr();
        std::string bar = "\rreading the movie [";
        // One redraw for each of the 4 pictures, each filling 10 of the bar's 40 places. Every
        // redraw starts with a carriage return, and the line break comes only after 100%.
        std::string expected = !terminal ? ""
                                         : bar + std::string(10, '#') + std::string(30, '.') +
                                               "]  25%" + bar + std::string(20, '#') +
                                               std::string(20, '.') + "]  50%" + bar +
                                               std::string(30, '#') + std::string(10, '.') +
                                               "]  75%" + bar + std::string(40, '#') + "] 100%\n";
        EXPECT_EQ(err, expected) << terminal;
    }
}
} // namespace
