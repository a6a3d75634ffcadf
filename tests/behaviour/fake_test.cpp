// The fake platform's own rules, which every behaviour test relies on: the
// simulated movie player, the keyboard's release-once rule and the monitors'
// change mark.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/monitors.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "tests/fake/fake.h"

namespace {
// SetUp runs before each test, so every one starts from a reset fake with the movie loaded in slot
// 0 but not started. The clock steps below are multiples of the 40 ms frame, which is 1000 / 25.
class FakeMovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        fake::setMovieForm("m.avi", 25, 100); // 40 ms per frame, frames 0 to 99
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs on a
        // movie that failed to load.
        ASSERT_TRUE(movieLoad(0, "m.avi"));
    }
};

TEST_F(FakeMovieTest, QueryFollowsTheClockWhilePlaying) {
    EXPECT_EQ(movieQuery(0), 0); // loaded, never started
    moviePlay(0);
    EXPECT_EQ(movieQuery(0), 0); // its first frame
    // Frames are whole steps rounded down: 39 ms is still frame 0, 40 ms is frame 1, and 440 ms in
    // total is frame 11.
    fake::advanceClock(39);
    EXPECT_EQ(movieQuery(0), 0);
    fake::advanceClock(1);
    EXPECT_EQ(movieQuery(0), 1);
    fake::advanceClock(400);
    EXPECT_EQ(movieQuery(0), 11);
}

TEST_F(FakeMovieTest, PauseResumeAndMoveFollowThePlayerRules) {
    moviePlay(0);
    fake::advanceClock(400);
    moviePause(0);
    EXPECT_EQ(movieQuery(0), -1);
    fake::advanceClock(400);
    // movieQuery answers -1 for a paused movie, so the frame it stands on has to be read from the
    // fake itself.
    EXPECT_EQ(fake::movieFrameNow(0), 10); // paused stands still
    movieMoveTo(0, 50);
    // The move turns the paused answer from -1 to 0, though the movie stands on frame 50. A 0 is
    // therefore ambiguous: not started, first frame, moved or stopped.
    EXPECT_EQ(movieQuery(0), 0); // moved while paused
    EXPECT_EQ(fake::movieFrameNow(0), 50);
    movieResume(0);
    // Time spent paused does not count: 80 ms after the resume is two frames, 50 to 52.
    fake::advanceClock(80);
    EXPECT_EQ(movieQuery(0), 52);
    movieMoveTo(0, 20); // playing goes on from there
    fake::advanceClock(40);
    EXPECT_EQ(movieQuery(0), 21);
    movieStop(0);
    EXPECT_EQ(movieQuery(0), 0);
    movieResume(0); // no effect on a stopped movie
    fake::advanceClock(400);
    EXPECT_EQ(movieQuery(0), 0);
    EXPECT_EQ(fake::movie(0).mode, fake::MovieMode::stopped);
}

TEST_F(FakeMovieTest, TheQueryThatMeetsTheEndStopsAndRewinds) {
    moviePlay(0);
    // 3960 ms reaches the last frame, 99; the next 40 ms pass the end.
    fake::advanceClock(40 * 99);
    EXPECT_EQ(movieQuery(0), 99);
    fake::advanceClock(40);
    moviePause(0); // nothing left to pause at the end
    // Had the pause taken hold, this would be -1.
    EXPECT_EQ(movieQuery(0), 0);
    EXPECT_EQ(fake::movie(0).mode, fake::MovieMode::stopped);
    EXPECT_EQ(fake::movieFrameNow(0), 0);
    movieResume(0);
    EXPECT_EQ(movieQuery(0), 0);
}

TEST_F(FakeMovieTest, MissingMoviesAndFailedLoadsNameNothing) {
    fake::failures().loads.insert("gone.avi");
    EXPECT_FALSE(movieLoad(1, "gone.avi"));
    moviePlay(1);
    EXPECT_EQ(movieQuery(1), 0);
    EXPECT_FALSE(fake::movie(1).exists);
    // A released slot then behaves like one whose load failed: play has no effect and the query
    // gives 0.
    movieRelease(0);
    moviePlay(0);
    EXPECT_EQ(movieQuery(0), 0);
}

TEST(FakeKeyboard, AReleaseIsReportedOnceAndStaysPendingUntilTested) {
    fake::reset();
    fake::scriptExamination({{key::enter}, {}});
    fake::scriptExamination({{}, {key::enter}});
    inputKeyboardRefresh();
    // Besides answering false, this test is what notes the key as held; the next test case leaves
    // it out and gets no release.
    EXPECT_FALSE(inputKeyReleased(key::enter)); // held: seen down
    inputKeyboardRefresh();
    inputKeyboardRefresh(); // not tested in this examination
    // The release outlasted a refresh without a test; reporting it uses it up, so the repeat below
    // is false.
    EXPECT_TRUE(inputKeyReleased(key::enter));
    EXPECT_FALSE(inputKeyReleased(key::enter));
    inputKeyboardRefresh();
    EXPECT_FALSE(inputKeyReleased(key::enter));
}

TEST(FakeKeyboard, AKeyNeverSeenHeldReportsNoRelease) {
    fake::reset();
    fake::tapKeys({key::space});
    inputKeyboardRefresh(); // held, but not tested
    inputKeyboardRefresh();
    EXPECT_FALSE(inputKeyReleased(key::space));
}

TEST(FakeKeyboard, WithoutFocusNoKeyActs) {
    fake::reset();
    fake::tapKeys({key::f1});
    inputKeyboardRefresh();
    EXPECT_FALSE(inputKeyReleased(key::f1));
    inputKeyboardRefresh();
    fake::setKeyboardFocus(false);
    // Without focus the answer is false, but the pending release is not used up and is reported
    // once focus returns.
    EXPECT_FALSE(inputKeyReleased(key::f1));
    fake::setKeyboardFocus(true);
    EXPECT_TRUE(inputKeyReleased(key::f1));
}

TEST(FakeSound, HandlesVolumesAndStopAll) {
    fake::reset();
    // 0 is the failed load's answer, which is why a valid handle must be above 0.
    EXPECT_EQ(soundLoad(-1, "a.ogg"), 0); // no sound device yet
    ASSERT_TRUE(soundInit());
    int a = soundLoad(-1, "a.ogg");
    EXPECT_GT(a, 0);
    EXPECT_EQ(soundLoad(4, "b.ogg"), 4);
    // Volumes are clamped to 0 to 100, so 130 becomes 100 and -1 becomes 0.
    soundSetVolume(a, 130);
    EXPECT_EQ(fake::sound(a).volume, 100);
    soundSetVolume(a, -1);
    EXPECT_EQ(fake::sound(a).volume, 0);
    soundPlay(a, true);
    soundPlay(4, false);
    // The comparison depends on order: 4 comes first although a was started before it.
    EXPECT_EQ(fake::soundsPlaying(), (std::vector<int>{4, a}));
    // Here -1 means every sound, while in soundLoad it leaves the choice of handle to the call.
    soundStop(-1);
    EXPECT_TRUE(fake::soundsPlaying().empty());
    EXPECT_FALSE(soundExists(0));
}

TEST(FakeMonitors, EachSettingIsOneChangeAndTheMoveKeepsTheArea) {
    fake::reset();
    EXPECT_FALSE(monitorsChanged());
    fake::setMonitors({{"LEFT", 0, 0, 1024, 768, true}});
    EXPECT_TRUE(monitorsChanged());
    // Asking clears the mark, so one setting is reported once.
    EXPECT_FALSE(monitorsChanged());
    EXPECT_EQ(monitorList().size(), 1u);
    // Only the monitorList call counts as a read; the monitorsChanged calls before it do not.
    EXPECT_EQ(fake::monitorReads(), 1);
    displayMoveArea(1024, 0, 1280, 720);
    displayMoveArea(0, 0, 0, 0); // ignored
    EXPECT_EQ(fake::display().areaX, 1024);
    EXPECT_EQ(fake::display().areaWidth, 1280);
    // The log records calls, not effects, so the ignored move appears too.
    EXPECT_EQ(
        fake::logStartingWith("displayMoveArea"),
        (std::vector<std::string>{"displayMoveArea 1024 0 1280 720", "displayMoveArea 0 0 0 0"}));
}
} // namespace
