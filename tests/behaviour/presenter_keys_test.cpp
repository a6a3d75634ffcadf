// The presenter keys: the key table and its tie rules.
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "playback/presenter_keys.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "tests/behaviour/show_fixture.h"

namespace {
// Three targets are kept because keys with the same effect act one per tick when released
// together. Return and Left from hold 4 give 5 in the release tick and 6 in the next.
struct KeyCase {
    const char* name;
    std::vector<int> released; // let go in the same examination
    int targetAfter;           // before the controller's clamp
    int targetAfterNextTick;   // pending releases act one tick later
    float musicAfter;
    int targetFinally; // once every pending release has acted
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct. It must stay in the same namespace as the type.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyTable : public ShowTest, public ::testing::WithParamInterface<KeyCase> {};

// The show stands at hold 4 (frame 1100) with quiet music.
TEST_P(KeyTable, ReleasesInOneTickActInTableOrder) {
    const KeyCase& c = GetParam();
    show.targetHold = 4;
    show.currentFrame = 1100;
    // 0.5 lies between the quiet 0.1 and the normal 1.0, so a change in either direction shows.
    show.musicLevelFactor = 0.5f;
    fake::tapKeys(c.released);
    // A tap takes two examinations, one with the key down and one with it let go. Keys act on the
    // release, so the target must still be 4 here.
    presenterKeysStep(); // held
    EXPECT_EQ(show.targetHold, 4);
    presenterKeysStep(); // released
    EXPECT_EQ(show.targetHold, c.targetAfter);
    EXPECT_FLOAT_EQ(show.musicLevelFactor, c.musicAfter);
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, c.targetAfterNextTick);
    // The longest case needs four release ticks (4 to 5, 6, 7, 8). Two have run by now, so five
    // more leave room to show that nothing acts beyond the expected end.
    for (int i = 0; i < 5; ++i)
        presenterKeysStep();
    EXPECT_EQ(show.targetHold, c.targetFinally);
}

// Every row starts at hold 4 with music at 0.5. Digit keys have consecutive codes from 1 to 9, so
// digit1 + 8 is the 9, while 0 has its own code and is tested after them. Unlike Next and Back
// keys, a digit that loses leaves nothing pending: 2 and 5 together give 5 in all three target
// columns.
const KeyCase keyCases[] = {
    {"PageUp", {key::pageUp}, 5, 5, 0.5f, 5},
    {"RightArrow", {key::right}, 5, 5, 0.5f, 5},
    {"UpArrow", {key::up}, 5, 5, 0.5f, 5},
    {"Return", {key::enter}, 5, 5, 0.5f, 5},
    {"PageDown", {key::pageDown}, 3, 3, 0.5f, 3},
    {"Backspace", {key::backspace}, 3, 3, 0.5f, 3},
    {"PageDownAndBackspaceStepBackTwiceInTwoTicks", {key::pageDown, key::backspace}, 3, 2, 0.5f, 2},
    {"LeftArrowMovesForwardAsTheLauncherSays", {key::left}, 5, 5, 0.5f, 5},
    {"DownArrowDoesNothing", {208}, 4, 4, 0.5f, 4},
    {"F5DoesNothing", {key::f5}, 4, 4, 0.5f, 4},
    {"ShiftF5DoesNothing", {42, key::f5}, 4, 4, 0.5f, 4},
    {"LeftAfterReturnActsInTheNextTick", {key::enter, key::left}, 5, 6, 0.5f, 6},
    {"KeypadEnterDoesNothing", {156}, 4, 4, 0.5f, 4},
    {"Digit1", {key::digit1}, 1, 1, 0.5f, 1},
    {"Digit9", {key::digit1 + 8}, 9, 9, 0.5f, 9},
    {"Digit0IsTheLastHoldOfTheTalk", {key::digit0}, 23, 23, 0.5f, 23},
    {"RightAndReturnRiseOnceNowAndOnceMore", {key::right, key::enter}, 5, 6, 0.5f, 6},
    {"AllFourNextKeysActInFourTicks",
     {key::enter, key::up, key::right, key::pageUp},
     5,
     6,
     0.5f,
     8},
    {"NextAndBackCancel", {key::pageUp, key::pageDown}, 4, 4, 0.5f, 4},
    {"BackAndDigitTheDigitDecides", {key::pageDown, key::digit1 + 6}, 7, 7, 0.5f, 7},
    {"SeveralDigitsTheLastTestedWins", {key::digit0, key::digit1 + 2}, 23, 23, 0.5f, 23},
    {"Digits2And5", {key::digit1 + 4, key::digit1 + 1}, 5, 5, 0.5f, 5},
    {"SpaceIsQuiet", {key::space}, 4, 4, 0.1f, 4},
    {"LeftControlIsNormal", {key::leftControl}, 4, 4, 1.0f, 4},
    {"RightControlIsNormal", {key::rightControl}, 4, 4, 1.0f, 4},
    {"SpaceAndControlControlWins", {key::space, key::rightControl}, 4, 4, 1.0f, 4},
};

// The case name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Back acts before the digit: it lowers the target from 5 to 4 and moves the movie to 1097, three
// frames before hold 4 at 1100. The digit then sets the target to 8 but moves nothing, so the
// frame stays at 1097.
TEST_F(ShowTest, BackAndDigitKeepTheFrameBackGave) {
    show.targetHold = 5;
    show.currentFrame = 1202;
    fake::tapKeys({key::backspace, key::digit1 + 7});
    presenterKeysStep();
    // The log is cleared after the key-down step, so the comparison below covers the release step
    // alone.
    fake::clearLog();
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 8);
    EXPECT_EQ(show.currentFrame, 1097);
    EXPECT_EQ(fake::logStartingWith("movie"), std::vector<std::string>{"movieMoveTo 0 1097"});
}

// The frame proves the order. Next first gives 5 to 6, then Back returns to 5 and moves to 1202 -
// 3 = 1199. With Back first, the target would also end at 5, but the movie would stand at 1097.
TEST_F(ShowTest, NextAndBackMoveToThreeFramesBeforeTheSameHold) {
    show.targetHold = 5;
    show.currentFrame = 1202;
    fake::tapKeys({key::right, key::pageDown});
    presenterKeysStep();
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 5);
    EXPECT_EQ(show.currentFrame, 1199);
    EXPECT_EQ(fake::logStartingWith("movieMoveTo"), std::vector<std::string>{"movieMoveTo 0 1199"});
}

TEST_F(ShowTest, AKeyHeldForSecondsActsOnceWhenReleased) {
    show.targetHold = 2;
    fake::setAutoAdvance(10);
    fake::scriptExamination({{key::pageUp}, {}});
    fake::scriptIdleExaminations(500); // five seconds held
    fake::scriptExamination({{}, {key::pageUp}});
    // These 501 steps are the key-down examination and the 500 idle ones; the release is read by
    // the step after the loop.
    for (int i = 0; i < 501; ++i)
        presenterKeysStep();
    EXPECT_EQ(show.targetHold, 2);
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 3);
    // Ten further steps show that the release is used up and does not repeat.
    for (int i = 0; i < 10; ++i)
        presenterKeysStep();
    EXPECT_EQ(show.targetHold, 3);
}

// The two taps queue up and take four steps: the overlay goes on in the second and off in the
// fourth.
TEST_F(ShowTest, F1TogglesTheOverlayAndSwitchingOffRemovesTheLines) {
    fake::tapKeys({key::f1});
    fake::tapKeys({key::f1});
    // The key step runs before the drawing, so a toggle already shows in the same round; the lines
    // are expected right after the second call.
    auto keysAndOverlay = [] {
        presenterKeysStep();
        drawOverlay();
    };
    keysAndOverlay();
    keysAndOverlay();
    EXPECT_EQ(show.overlayVisible, 1);
    EXPECT_EQ(fake::display().clearTextCalls, 0);
    EXPECT_FALSE(fake::display().lastTexts.empty());
    keysAndOverlay();
    keysAndOverlay();
    EXPECT_EQ(show.overlayVisible, 0);
    EXPECT_EQ(fake::display().clearTextCalls, 1);
    EXPECT_TRUE(fake::display().lastTexts.empty());
    show.overlayVisible = 7; // anything but 0 becomes 0
    toggleOverlay();
    EXPECT_EQ(show.overlayVisible, 0);
}

// The key goes down with focus and the release falls due while focus is away. It must not act
// then, but it must not be lost either: the first step after focus returns raises the target to 5.
TEST_F(ShowTest, WithoutFocusNoKeyActsAndTheKeysWorkAgainAfterwards) {
    show.targetHold = 4;
    fake::tapKeys({key::pageUp});
    presenterKeysStep();
    fake::setKeyboardFocus(false);
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 4);
    fake::setKeyboardFocus(true);
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, 5);
}

TEST_F(ShowTest, KeyStepExaminesKeyboardThenMouseOncePerTick) {
    presenterKeysStep();
    // Comparing the full log also shows that a step without keys makes no other logged call.
    EXPECT_EQ(fake::log(), (std::vector<std::string>{"inputKeyboardRefresh", "inputMouseRefresh"}));
}

// The remote profile swaps Page Up and Page Down; every other key keeps its meaning.
struct ProfileCase {
    const char* name;
    KeyProfile profile;
    int key;
    int targetAfter;
    int movedTo; // frame of the Back move, -1 when the movie is not moved
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyProfileTable : public ShowTest, public ::testing::WithParamInterface<ProfileCase> {};

// From hold 5 at frame 1202, Next gives 6 and leaves the movie alone, while Back gives 4 and moves
// it to 1100 - 3 = 1097.
TEST_P(KeyProfileTable, PageKeysFollowTheProfile) {
    const ProfileCase& c = GetParam();
    options.keys = c.profile;
    show.targetHold = 5;
    show.currentFrame = 1202;
    fake::tapKeys({c.key});
    presenterKeysStep();
    presenterKeysStep();
    EXPECT_EQ(show.targetHold, c.targetAfter);
    // The list stays empty for a Next key, so the one comparison below also fails on an unwanted
    // move.
    std::vector<std::string> moves;
    if (c.movedTo >= 0) moves.push_back("movieMoveTo 0 " + std::to_string(c.movedTo));
    EXPECT_EQ(fake::logStartingWith("movieMoveTo"), moves);
}

// Right Arrow and Backspace run under the remote profile to show that the swap touches the page
// keys only.
const ProfileCase profileCases[] = {
    {"StandardPageUpIsNext", KeyProfile::standard, key::pageUp, 6, -1},
    {"StandardPageDownIsBack", KeyProfile::standard, key::pageDown, 4, 1097},
    {"RemotePageDownIsNext", KeyProfile::remote, key::pageDown, 6, -1},
    {"RemotePageUpIsBack", KeyProfile::remote, key::pageUp, 4, 1097},
    {"RemoteRightArrowStaysNext", KeyProfile::remote, key::right, 6, -1},
    {"RemoteBackspaceStaysBack", KeyProfile::remote, key::backspace, 4, 1097},
};

INSTANTIATE_TEST_SUITE_P(Profiles, KeyProfileTable, ::testing::ValuesIn(profileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// B or '.' makes the display black; the same key, Next or Back bring the
// picture back, with the hold and the movie where they were.
struct BlackCase {
    const char* name;
    int blackKey;
    int returnKey;
};

void PrintTo(const BlackCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackScreen : public ShowTest, public ::testing::WithParamInterface<BlackCase> {};

// The key that ends the black screen is spent on that. Even Next or Back must leave the target at
// 4 and the movie paused at 1100, while the music keeps playing.
TEST_P(BlackScreen, TheHoldStandsAndTheMusicPlaysOn) {
    const BlackCase& c = GetParam();
    show.targetHold = 4;
    show.currentFrame = 1100;
    // The fake movie must stand paused at the same frame as the show state, because whole ticks
    // run here and not just the key step.
    fake::setMoviePaused(mainMovie, 1100);
    int music = musicCue(0).sound;
    soundPlay(music, true);
    fake::tapKeys({c.blackKey});
    // Two ticks make one tap, key down and then release, and the switch happens on the release.
    for (int i = 0; i < 2; ++i)
        tick();
    EXPECT_EQ(show.screenBlack, 1);
    EXPECT_TRUE(fake::display().black);
    fake::tapKeys({c.returnKey});
    for (int i = 0; i < 2; ++i)
        tick();
    EXPECT_EQ(show.screenBlack, 0);
    EXPECT_FALSE(fake::display().black);
    EXPECT_EQ(show.targetHold, 4);
    EXPECT_EQ(fake::movieFrameNow(mainMovie), 1100);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_TRUE(fake::sound(music).playing);
    EXPECT_TRUE(fake::logStartingWith("movieMoveTo").empty());
    // Four ticks give exactly two calls, so the display is told only when the state changes.
    EXPECT_EQ(fake::logStartingWith("displaySetBlack"),
              (std::vector<std::string>{"displaySetBlack 1", "displaySetBlack 0"}));
}

// The rows cover the same key twice, the other black key, Next, Back, and Left Arrow, which counts
// as Next here too.
const BlackCase blackCases[] = {
    {"BTwice", key::b, key::b},
    {"PeriodTwice", key::period, key::period},
    {"BThenPeriod", key::b, key::period},
    {"BThenNext", key::b, key::pageUp},
    {"PeriodThenBack", key::period, key::pageDown},
    {"BThenLeftArrow", key::b, key::left},
};

INSTANTIATE_TEST_SUITE_P(Keys, BlackScreen, ::testing::ValuesIn(blackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowTest, AfterTheBlackScreenNextMovesOnAgain) {
    show.targetHold = 4;
    fake::tapKeys({key::b});
    fake::tapKeys({key::pageUp});
    fake::tapKeys({key::pageUp});
    // Six steps play three taps: B makes the screen black, the first Page Up only brings the
    // picture back, and the second moves the target from 4 to 5.
    for (int i = 0; i < 6; ++i)
        presenterKeysStep();
    EXPECT_EQ(show.screenBlack, 0);
    EXPECT_EQ(show.targetHold, 5);
}
} // namespace
