// The hold controller: states, transitions, guard, clamps and the typical
// event of a speaker moving from hold 4 to hold 5.
#include <cmath>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "playback/hold_controller.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "tests/behaviour/show_fixture.h"

namespace {
enum class Player { notStarted, paused, playing };

// One controller step as a row: the state before it, then the movie calls and state expected after
// it. currentFrame is the show's own idea of the position, playerFrame is where the movie stands.
// Where they differ, the row tells which one counts: with 1150 against 1160, the result 1160 came
// from the movie.
struct StepCase {
    const char* name;
    int targetHold;
    int currentFrame;
    Player player;
    int playerFrame;
    std::vector<std::string> movieCalls; // in this tick, in order
    int targetAfter;
    int frameAfter;
    const char* statusAfter;
};

// With notStarted neither branch runs: the movie keeps the fixture's state and the frame goes
// unused.
void putPlayer(Player player, int frame) {
    if (player == Player::paused) fake::setMoviePaused(mainMovie, frame);
    if (player == Player::playing) fake::setMoviePlaying(mainMovie, frame);
}

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class HoldStepTable : public ShowTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(HoldStepTable, OneStepMakesTheseMovieCalls) {
    const StepCase& c = GetParam();
    show.targetHold = c.targetHold;
    show.currentFrame = c.currentFrame;
    putPlayer(c.player, c.playerFrame);
    fake::clearLog();
    controllerSteps();
    EXPECT_EQ(fake::logStartingWith("movie"), c.movieCalls);
    EXPECT_EQ(show.targetHold, c.targetAfter);
    EXPECT_EQ(show.activeHold, c.targetAfter);
    EXPECT_EQ(show.currentFrame, c.frameAfter);
    EXPECT_EQ(show.movieStatusText, c.statusAfter);
}

// The expected values place hold 2 at frame 941, 4 at 1100, 5 at 1202 and 8 at 1696. At 1205 hold
// 5 is reached, so currentFrame is set back to 1202 and the movie paused without a query. At 1100
// with target 9 the movie is queried and resumed, and then the guard, finding 1100 below hold 8,
// moves movie and currentFrame to 1696. An empty slot such as 26 or 100 makes the step idle: no
// movie call and an empty status.
const StepCase stepCases[] = {
    {"NotStartedIsResumedWithoutEffect",
     0,
     0,
     Player::notStarted,
     0,
     {"movieQuery 0 = 0", "movieResume 0"},
     0,
     0,
     "Status: 0"},
    {"PausedShortOfTheHoldIsResumed",
     5,
     1100,
     Player::paused,
     1100,
     {"movieQuery 0 = -1", "movieResume 0"},
     5,
     1100,
     "Status: -1"},
    {"PlayingFrameIsTakenFromASecondQuery",
     5,
     1150,
     Player::playing,
     1160,
     {"movieQuery 0 = 1160", "movieQuery 0 = 1160"},
     5,
     1160,
     "Status: 1160"},
    {"ReachedHoldSetsItsFrameAndPauses",
     5,
     1205,
     Player::playing,
     1206,
     {"moviePause 0"},
     5,
     1202,
     ""},
    {"HeldHoldAsksForAPauseAgain", 5, 1202, Player::paused, 1203, {"moviePause 0"}, 5, 1202, ""},
    {"JumpOverHoldsMovesToTheHoldBelowTheTarget",
     9,
     1100,
     Player::paused,
     1100,
     {"movieQuery 0 = -1", "movieResume 0", "movieMoveTo 0 1696"},
     9,
     1696,
     "Status: -1"},
    {"DigitBelowCurrentFramePausesWhereItStands",
     2,
     1202,
     Player::paused,
     1202,
     {"moviePause 0"},
     2,
     941,
     ""},
    {"MinusOneIsClampedToHoldZero",
     -1,
     0,
     Player::notStarted,
     0,
     {"movieQuery 0 = 0", "movieResume 0"},
     0,
     0,
     "Status: 0"},
    {"HundredAndOneIsClampedToTheEmptySlot100",
     101,
     2600,
     Player::playing,
     2600,
     {},
     100,
     2600,
     ""},
    {"IdleLeavesAPlayingMovieAlone", 26, 2600, Player::playing, 3000, {}, 26, 2600, ""},
    {"IdleLeavesAPausedMovieAlone", 40, 2511, Player::paused, 2511, {}, 40, 2511, ""},
    {"HoldZeroHasNoGuard",
     0,
     100,
     Player::playing,
     100,
     {"movieQuery 0 = 100", "movieQuery 0 = 100"},
     0,
     100,
     "Status: 100"},
};

INSTANTIATE_TEST_SUITE_P(States, HoldStepTable, ::testing::ValuesIn(stepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowTest, IdleNeverFollowsTheMovieSoNoCueStartsAndNoEndCheckFires) {
    show.targetHold = 26;
    show.currentFrame = 2600;
    // The movie starts 14 frames before 3394, and a hundred ticks at one frame per tick bring it
    // to about 3480. currentFrame stays at 2600 because an idle step does not read the movie's
    // position.
    fake::setMoviePlaying(mainMovie, 3380);
    fake::setAutoAdvance(40); // one frame per tick
    for (int i = 0; i < 100; ++i)
        tick();
    EXPECT_EQ(show.currentFrame, 2600);
    EXPECT_GT(fake::movieFrameNow(mainMovie), 3394);
    EXPECT_TRUE(fake::logStartingWith("processExit").empty());
    EXPECT_TRUE(fake::logStartingWith("soundPlay").empty());
}

// The typical event: at hold 4 a Page Up release; the movie runs to hold 5
// and cue 3 ("GFX\background_3.ogg") crossfades in on the way.
TEST_F(ShowTest, PageUpAtHold4PlaysToHold5TickByTick) {
    int track2 = fake::soundByPath("GFX\\background_2.ogg");
    int track3 = fake::soundByPath("GFX\\background_3.ogg");
    soundPlay(track2, true);
    soundSetVolume(track2, 35);
    // Both sides of the idle crossfade hold track2. Once the cue has started, track3 takes the
    // incoming side and track2 is expected on the outgoing one.
    crossfade = Crossfade{.fadeStage = FadeStage::idle,
                          .fadeInSound = track2,
                          .fadeOutSound = track2,
                          .fadeTarget = 35,
                          .fadeLevel = 0};
    show.targetHold = 4;
    show.currentFrame = 1100;
    show.holdReached = 1; // kiosk: a wait runs out long after this test
    show.advanceStage = AdvanceStage::waiting;
    show.advanceDeadline = 1000000000;
    fake::setMoviePaused(mainMovie, 1100);
    fake::setAutoAdvance(1); // 40 ticks per frame at 25 frames per second
    fake::tapKeys({key::pageUp});

    // A tap spans two ticks, key down and key up. The target moves at the release, so this tick
    // leaves it at 4.
    tick(); // Page Up held
    EXPECT_EQ(show.targetHold, 4);
    fake::clearLog();
    tick(); // released
    EXPECT_EQ(show.targetHold, 5);
    EXPECT_EQ(fake::logStartingWith("movie"),
              (std::vector<std::string>{"movieQuery 0 = -1", "movieResume 0"}));

    bool cueSeen = false;
    // From 1100 to 1202 is 102 frames, about 4080 ticks at 40 per frame; 10000 is a bound in case
    // the hold is not reached.
    for (int ticks = 0; ticks < 10000; ++ticks) {
        // Read before the tick because the controller judges by the frame it took over earlier.
        // The tick that arrives at 1202 still copies the movie's frame, and the pause follows one
        // tick later.
        int before = show.currentFrame;
        fake::clearLog();
        tick();
        if (before >= 1202) { // the first tick that starts at or past the hold
            EXPECT_EQ(fake::logStartingWith("movie"), std::vector<std::string>{"moviePause 0"});
            EXPECT_EQ(show.currentFrame, 1202);
            break;
        }
        ASSERT_EQ(fake::logStartingWith("moviePause").size(), 0u) << "paused early at " << before;
        EXPECT_EQ(show.currentFrame, fake::movieFrameNow(mainMovie));
        // Frame 1138 stays up for about 40 ticks and the log is emptied before each tick. cueSeen
        // limits the checks to the first, whose log holds the soundPlay call.
        if (show.currentFrame == 1138 && !cueSeen) {
            cueSeen = true;
            EXPECT_EQ(fake::logStartingWith("soundPlay"),
                      std::vector<std::string>{"soundPlay " + std::to_string(track3) + " 1"});
            EXPECT_EQ(crossfade.fadeInSound, track3);
            EXPECT_EQ(crossfade.fadeOutSound, track2);
            EXPECT_FLOAT_EQ(crossfade.fadeTarget, 20.0f);
        }
    }
    // Without this the test would pass even if no tick showed frame 1138 and the cue checks were
    // skipped.
    EXPECT_TRUE(cueSeen);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::paused);
    EXPECT_GE(fake::movieFrameNow(mainMovie), 1202);
    // The fade runs on: the incoming track rises while the outgoing one falls.
    EXPECT_EQ(crossfade.fadeStage, FadeStage::running);
    // The two volumes share one level and the incoming target 20: at a level of 5.5 they would be
    // 5 and 14. Track2's earlier volume of 35 plays no part.
    EXPECT_GT(crossfade.fadeLevel, 1.0f);
    EXPECT_EQ(fake::sound(track3).volume, int(std::floor(crossfade.fadeLevel)));
    EXPECT_EQ(fake::sound(track2).volume, int(std::floor(20.0f - crossfade.fadeLevel)));
    EXPECT_TRUE(fake::sound(track3).playing);
}

TEST_F(ShowTest, SecondNextBeforeTheHoldInBetweenJumpsToTheHoldBelowTheTarget) {
    show.targetHold = 5;
    show.currentFrame = 1110;
    fake::setMoviePlaying(mainMovie, 1110);
    fake::tapKeys({key::right});
    tick();
    fake::clearLog();
    tick();
    // With target 6 the hold below is 5 at frame 1202, still ahead of 1110, so the guard skips to
    // it and the movie plays on towards hold 6.
    EXPECT_EQ(show.targetHold, 6);
    EXPECT_EQ(fake::logStartingWith("movieMoveTo"), std::vector<std::string>{"movieMoveTo 0 1202"});
    EXPECT_EQ(show.currentFrame, 1202);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::playing);
}

// Back while held: the movie goes to 3 frames before the hold below, plays
// them and pauses at that hold.
TEST_F(ShowTest, BackAtAHoldReplaysTheLastThreeFramesOfTheHoldBelow) {
    show.targetHold = 5;
    show.currentFrame = 1202;
    fake::setMoviePaused(mainMovie, 1202);
    // At 10 ms per tick a frame lasts four ticks, so the movie may run slightly past the hold
    // before the pausing tick, while currentFrame is set to exactly 1100.
    fake::setAutoAdvance(10);
    fake::tapKeys({key::pageDown});
    tick();
    fake::clearLog();
    tick();
    EXPECT_EQ(show.targetHold, 4);
    // Hold 4 lies at 1100, and 1100 - 3 = 1097. The query after the move answers 0, not the paused
    // movie's -1, and the same tick resumes the movie.
    EXPECT_EQ(
        fake::logStartingWith("movie"),
        (std::vector<std::string>{"movieMoveTo 0 1097", "movieQuery 0 = 0", "movieResume 0"}));
    EXPECT_EQ(show.currentFrame, 1097);
    tickUntil([] { return fake::movie(mainMovie).mode == fake::MovieMode::paused; }, 1000);
    EXPECT_EQ(show.currentFrame, 1100);
    EXPECT_GE(fake::movieFrameNow(mainMovie), 1100);
    EXPECT_LE(fake::movieFrameNow(mainMovie), 1101);
}

TEST_F(ShowTest, BackWhileMovingJumpsBackBeforeTheHoldJustLeft) {
    show.targetHold = 6;
    show.currentFrame = 1300;
    fake::setMoviePlaying(mainMovie, 1300);
    fake::setAutoAdvance(10);
    fake::tapKeys({key::backspace});
    tick();
    tick();
    EXPECT_EQ(show.targetHold, 5);
    EXPECT_EQ(show.currentFrame, 1199);
    tickUntil([] { return fake::movie(mainMovie).mode == fake::MovieMode::paused; }, 1000);
    EXPECT_EQ(show.currentFrame, 1202);
    EXPECT_EQ(show.targetHold, 5);
}

// Below hold 0 there is no hold to go back to: the movie is not moved and the
// show stays at hold 0.
TEST_F(ShowTest, BackAtHoldZeroLeavesTheMovieWhereItIs) {
    show.targetHold = 0;
    show.currentFrame = 749;
    fake::setMoviePaused(mainMovie, 750);
    fake::tapKeys({key::pageDown});
    tick();
    fake::clearLog();
    tick();
    EXPECT_EQ(show.targetHold, 0);
    EXPECT_EQ(show.currentFrame, 749);
    EXPECT_EQ(fake::logStartingWith("movie"), std::vector<std::string>{"moviePause 0"});
}

TEST_F(ShowTest, BackPastTheRegisteredHoldsAsksForFrameMinusThreeAndStaysIdle) {
    show.targetHold = 30;
    show.currentFrame = 2600;
    fake::setMoviePlaying(mainMovie, 2700);
    fake::tapKeys({key::pageDown});
    tick();
    fake::clearLog();
    tick();
    EXPECT_EQ(show.targetHold, 29);
    EXPECT_EQ(show.currentFrame, -3);
    // Slot 29 is empty and its frame counts as 0, so 0 - 3 gives -3. With no hold at the target,
    // no query or resume follows.
    EXPECT_EQ(fake::logStartingWith("movie"), std::vector<std::string>{"movieMoveTo 0 -3"});
}

struct RunOutCase {
    const char* name;
    int targetHold;
    int frameCount; // the movie's frames are 0 to frameCount - 1; it plays from 10 before its end
    int endMetAtQuery; // 1: the first query of the tick meets the end; 2: the second
    int frameAfter;
};

void PrintTo(const RunOutCase& c, std::ostream* os) {
    *os << c.name;
}

class MovieRunsOut : public ShowTest, public ::testing::WithParamInterface<RunOutCase> {};

// The movie ends before the target hold: it stops and the show stands still.
// Short of hold 5 the guard puts currentFrame back on hold 4 (and moves the
// stopped movie there, without effect on the picture).
TEST_P(MovieRunsOut, TheShowStandsStillOnThatPicture) {
    int start = GetParam().frameCount - 10;
    fake::setMovieForm("Short.avi", 25, GetParam().frameCount);
    movieLoad(mainMovie, "Short.avi");
    show.targetHold = GetParam().targetHold;
    show.currentFrame = start;
    fake::setMoviePlaying(mainMovie, start);
    int queries = 0;
    int endAt = GetParam().endMetAtQuery;
    // The clock jumps 400 ms inside the chosen query, ten frames at 25 per second. From frame 690
    // that passes 699, the last of 700, so the end can fall between two queries of one step.
    fake::onMovieQuery([&](int) {
        if (++queries == endAt) fake::advanceClock(10 * 40); // past frame 1149
    });
    controllerSteps();
    // When the first query already answers 0, the step takes the movie for not started and
    // currentFrame stays 690. When the first answers 690 and the second 0, that 0 becomes
    // currentFrame; with target 5 the guard then lifts it to hold 4's 1100.
    EXPECT_EQ(show.currentFrame, GetParam().frameAfter);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::stopped);
    // The hook holds references to local variables and has done its work; the further steps run
    // with plain queries.
    fake::onMovieQuery(nullptr);
    for (int i = 0; i < 50; ++i) {
        fake::advanceClock(40);
        controllerSteps();
    }
    EXPECT_EQ(show.currentFrame, GetParam().frameAfter);
    EXPECT_EQ(fake::movie(mainMovie).mode, fake::MovieMode::stopped);
    EXPECT_EQ(show.movieStatusText, "Status: 0");
}

INSTANTIATE_TEST_SUITE_P(Ending, MovieRunsOut,
                         ::testing::Values(RunOutCase{"AtTheFirstQuery", 0, 700, 1, 690},
                                           RunOutCase{"AtTheSecondQuery", 0, 700, 2, 0},
                                           RunOutCase{"AtTheSecondQueryShortOfHold5", 5, 1150, 2,
                                                      1100}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
