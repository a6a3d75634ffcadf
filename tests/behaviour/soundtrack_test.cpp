// Music cues and the crossfade, with the 32-bit float step counts.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "show/options.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
// Gives the sound handle behind a cue. Handles come from loading, so the tests take them from the
// cue list instead of fixing numbers.
int trackOf(int cue) {
    return musicCue(cue).sound;
}

// The show standing on a track that played to its target: playing at volume,
// faded in and the one the next cue fades out.
void standOn(int track, int volume) {
    soundPlay(track, true);
    soundSetVolume(track, volume);
    crossfade = Crossfade{.fadeStage = FadeStage::idle,
                          .fadeInSound = track,
                          .fadeOutSound = track,
                          .fadeTarget = float(volume),
                          .fadeLevel = 0};
}

// One fade to run to its end: which cue starts it, at what music level, and how long and how loud
// it must turn out.
struct FadeCase {
    const char* name;
    int cue; // registration order from 0
    float musicLevelFactor;
    // Counts only the steps that leave the fade running; the call that starts it and the call that
    // ends it are not included.
    int fadeSteps;
    // The target rounded down: cue 2 at factor 0.1 aims at 35 * 0.1 = 3.5 and ends at volume 3.
    int finalVolume;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class FadeLength : public ShowTest, public ::testing::WithParamInterface<FadeCase> {};

// The cue's track fades in over the one of the cue before (none before cue 0).
TEST_P(FadeLength, FadeStepsAndVolumes) {
    const FadeCase& c = GetParam();
    int incoming = trackOf(c.cue);
    int outgoing = c.cue > 0 ? trackOf(c.cue - 1) : 0;
    if (outgoing) standOn(outgoing, 50);
    show.musicLevelFactor = c.musicLevelFactor;
    show.currentFrame = musicCue(c.cue).frame;
    soundtrackStep(); // selects the cue and starts its track
    EXPECT_EQ(crossfade.fadeStage, FadeStage::running);
    EXPECT_EQ(fake::sound(incoming).playCount, 1);
    EXPECT_TRUE(fake::sound(incoming).loop);
    float target = musicCue(c.cue).volume * c.musicLevelFactor;
    int steps = 0;
    while (crossfade.fadeStage == FadeStage::running && steps < 100000) {
        fake::clearLog();
        soundtrackStep();
        if (crossfade.fadeStage != FadeStage::running) break;
        ++steps;
        int in = fake::sound(incoming).volume;
        EXPECT_EQ(in, int(std::floor(crossfade.fadeLevel)));
        if (!outgoing) continue;
        int out = fake::sound(outgoing).volume;
        if (steps == 1) { // one below an integer target (34 for 35), whatever it played at
            EXPECT_EQ(out, int(std::floor(target - 0.001f)));
        }
        if (in + out < int(std::floor(target)) - 1 || in + out > int(std::floor(target)))
            ADD_FAILURE() << "step " << steps << ": " << in << " + " << out;
    }
    EXPECT_EQ(steps, c.fadeSteps);
    EXPECT_EQ(fake::sound(incoming).volume, c.finalVolume);
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
    EXPECT_EQ(crossfade.fadeOutSound, incoming);
    EXPECT_EQ(crossfade.fadeLevel, 0.0f);
    EXPECT_TRUE(fake::sound(incoming).playing);
    if (outgoing) {
        EXPECT_FALSE(fake::sound(outgoing).playing);
        EXPECT_EQ(fake::sound(outgoing).volume, 0); // silent for its last tick
        EXPECT_EQ(fake::log(), std::vector<std::string>{"soundStop " + std::to_string(outgoing)});
    }
}

// The level climbs by about 0.001 a step, but adding it in 32-bit float gathers rounding errors:
// volume 30 takes 30005 steps, not 30000. Changing the order or precision of that arithmetic
// changes these counts.
const FadeCase fadeCases[] = {
    {"Cue1Volume30", 0, 1.0f, 30005, 30}, {"Cue2Volume35", 1, 1.0f, 35008, 35},
    {"Cue3Volume20", 2, 1.0f, 20000, 20}, {"Cue4Volume40", 3, 1.0f, 40011, 40},
    {"Cue1QuietMusic", 0, 0.1f, 3001, 3}, {"Cue2QuietMusic", 1, 0.1f, 3501, 3},
    {"Cue3QuietMusic", 2, 0.1f, 2000, 2}, {"Cue4QuietMusic", 3, 0.1f, 4001, 4},
};

INSTANTIATE_TEST_SUITE_P(Crossfade, FadeLength, ::testing::ValuesIn(fadeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowTest, TheTalkRegistersFourSilentCuesInOrder) {
    ASSERT_EQ(musicCueCount(), 4);
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "background01.ogg"},
        {495, "GFX\\background_2.ogg"},
        {1138, "GFX\\background_3.ogg"},
        {2593, "GFX\\background_4_lang.ogg"}};
    const float volumes[] = {30, 35, 20, 40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(musicCue(i).frame, expected[i].first);
        EXPECT_EQ(fake::sound(trackOf(i)).path, expected[i].second);
        // Tracks are registered at volume 0, so a cue's start is inaudible until the fade raises
        // it.
        EXPECT_EQ(fake::sound(trackOf(i)).volume, 0);
        EXPECT_EQ(musicCue(i).volume, volumes[i]);
        EXPECT_NE(trackOf(i), 0);
        EXPECT_NE(trackOf(i), -1);
    }
}

TEST(Soundtrack, ATrackThatCannotBeLoadedAddsNoCue) {
    fake::reset();
    resetShowForTest();
    // Needed here because this test does not use the fixture; without it no cue at all would be
    // registered.
    soundInit();
    fake::failures().loads.insert("GFX\\background_3.ogg");
    registerTalkMusicCues();
    EXPECT_EQ(musicCueCount(), 3);
    // The fourth cue moves up into the free place, so cue numbers are not fixed to files.
    EXPECT_EQ(musicCue(2).frame, 2593);
}

TEST(Soundtrack, WithoutSoundNoCueAndTheFadeStaysIdle) {
    fake::reset();
    resetShowForTest();
    registerTalkMusicCues();
    EXPECT_EQ(musicCueCount(), 0);
    // Frames that would each select a cue if the sound were ready.
    for (int frame : {0, 495, 1138}) {
        show.currentFrame = frame;
        soundtrackStep();
        EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
    }
}

// A cue that matches while a fade runs takes over at once; the track whose
// fade-in it cut short is faded out with the outgoing one.
TEST_F(ShowTest, ACueTakesOverARunningFade) {
    int track1 = trackOf(0), track2 = trackOf(1), track3 = trackOf(2);
    show.currentFrame = 495;
    standOn(track1, 30);
    for (int i = 0; i < 10502; ++i)
        soundtrackStep(); // start plus 10,501 fade steps
    EXPECT_EQ(fake::sound(track2).volume, 10);
    EXPECT_EQ(fake::sound(track1).volume, 24);
    float levelReached = crossfade.fadeLevel;

    show.currentFrame = 1138;
    fake::clearLog();
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeInSound, track3);
    EXPECT_EQ(crossfade.fadeOutSound, track1);
    EXPECT_EQ(crossfade.fadeLevel, levelReached);
    EXPECT_FLOAT_EQ(crossfade.fadeTarget, 20.0f);
    EXPECT_EQ(fake::log(), std::vector<std::string>{"soundPlay " + std::to_string(track3) + " 1"});

    soundtrackStep();
    EXPECT_EQ(fake::sound(track3).volume, 10); // the level carries on
    EXPECT_EQ(fake::sound(track1).volume, 9);
    EXPECT_EQ(fake::sound(track2).volume, 9); // the cut-short track falls along with it
    while (crossfade.fadeStage == FadeStage::running)
        soundtrackStep();
    EXPECT_EQ(fake::sound(track3).volume, 20);
    EXPECT_FALSE(fake::sound(track1).playing);
    EXPECT_FALSE(fake::sound(track2).playing); // stopped with the outgoing track
    EXPECT_EQ(fake::soundsPlaying(), std::vector<int>{track3});
}

TEST_F(ShowTest, SelectionRules) {
    int track1 = trackOf(0), track2 = trackOf(1);
    show.currentFrame = -3; // a negative frame selects the cue at frame 0
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeInSound, track1);
    while (crossfade.fadeStage != FadeStage::idle)
        soundtrackStep();

    show.currentFrame = 0; // its own track again: nothing changes
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
    EXPECT_EQ(fake::sound(track1).playCount, 1);

    show.currentFrame = 494; // no cue at this frame
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);

    show.musicLevelFactor = 0.1f; // read when the next cue is selected
    show.currentFrame = 495;
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeInSound, track2);
    EXPECT_FLOAT_EQ(crossfade.fadeTarget, 3.5f);
    EXPECT_EQ(crossfade.fadeOutSound, track1);
}

// Cues that come while a fade runs, in a paced and an unpaced loop: whatever
// the order, once the last fade completes only the last cue's track plays, at
// its target, and no track cut short ever gets louder again.
struct InterruptCase {
    const char* name;
    std::vector<int> cues; // cue indices, the first fired from a standing track 0
    int ticksBetween;      // ticks from one cue to the next
    int tickRate;          // 0 unpaced
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedFade : public ShowTest, public ::testing::WithParamInterface<InterruptCase> {};

// One tick of the soundtrack; a paced loop's tick takes one period of the clock.
void soundtrackTick(int tickRate) {
    if (tickRate > 0) fake::advanceClock(1000 / tickRate);
    soundtrackStep();
}

TEST_P(InterruptedFade, OnlyTheLastCuesTrackPlaysOnceItsFadeCompletes) {
    const InterruptCase& c = GetParam();
    options.tickRate = c.tickRate;
    standOn(trackOf(0), 30);
    for (size_t i = 0; i < c.cues.size(); ++i) {
        show.currentFrame = musicCue(c.cues[i]).frame;
        soundtrackTick(c.tickRate);
        ASSERT_EQ(crossfade.fadeStage, FadeStage::running) << "cue " << i;
        show.currentFrame = musicCue(c.cues[i]).frame + 1; // the movie moves on
        if (i + 1 < c.cues.size())
            for (int t = 0; t < c.ticksBetween; ++t)
                soundtrackTick(c.tickRate);
    }
    int last = trackOf(c.cues.back());
    std::map<int, int> loudest; // the other tracks' volumes since the last cue
    for (int t = 0; t < 200000 && crossfade.fadeStage == FadeStage::running; ++t) {
        soundtrackTick(c.tickRate);
        for (int track : fake::soundsPlaying()) {
            if (track == last) continue;
            int volume = fake::sound(track).volume;
            if (loudest.count(track) && volume > loudest[track])
                ADD_FAILURE() << "track " << track << " rose to " << volume;
            loudest[track] = volume;
        }
    }
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
    EXPECT_EQ(fake::soundsPlaying(), std::vector<int>{last});
    EXPECT_EQ(fake::sound(last).volume, int(std::floor(musicCue(c.cues.back()).volume)));
    EXPECT_EQ(crossfade.fadeOutSound, last);
    EXPECT_EQ(crossfade.fadeDropCount, 0);
}

const InterruptCase interruptCases[] = {
    {"ACueDuringARunningFade", {1, 2}, 10501, 0},
    {"TwoInARow", {1, 2, 3}, 5000, 0},
    {"TheOutgoingTrackAgain", {1, 0}, 10501, 0},
    {"TheCutShortTrackAgain", {1, 2, 1}, 5000, 0},
    {"ACueDuringARunningFadePaced", {1, 2}, 700, 1000},
    {"TwoInARowPaced", {1, 2, 3}, 300, 1000},
    {"TwoInARowAt60Hz", {1, 2, 3}, 30, 60},
    {"TheOutgoingTrackAgainPaced", {1, 0}, 1000, 1000},
    {"TheCutShortTrackAgainPaced", {1, 2, 1}, 400, 1000},
};

INSTANTIATE_TEST_SUITE_P(Crossfade, InterruptedFade, ::testing::ValuesIn(interruptCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PacedFadeCase {
    const char* name;
    int tickRate;
    int ticksPerMs; // ticks the loop runs per millisecond of the clock (at most 1 per ms: 1)
    float crossfadeSeconds;
};

void PrintTo(const PacedFadeCase& c, std::ostream* os) {
    *os << c.name;
}

class PacedFade : public ShowTest, public ::testing::WithParamInterface<PacedFadeCase> {};

// Paced, a fade lasts the talk's crossfade whatever the rate and the target:
// the incoming track reaches its target and the outgoing one is stopped
// within one tick of the crossfade's end.
TEST_P(PacedFade, LastsTheCrossfadeAtAnyRate) {
    const PacedFadeCase& c = GetParam();
    options.tickRate = c.tickRate;
    talk.crossfadeSeconds = c.crossfadeSeconds;
    int msPerTick = c.tickRate >= 1000 ? 1 : 1000 / c.tickRate;
    int track0 = trackOf(0), track3 = trackOf(3);
    standOn(track0, 30);
    show.currentFrame = musicCue(3).frame; // volume 40
    soundtrackStep();
    int cueAt = fake::clock();
    int halfway = cueAt + int(c.crossfadeSeconds * 500);
    bool halfwayChecked = false;
    while (crossfade.fadeStage == FadeStage::running && fake::clock() - cueAt < 100000) {
        fake::advanceClock(msPerTick);
        for (int i = 0; i < c.ticksPerMs; ++i)
            soundtrackStep();
        if (!halfwayChecked && fake::clock() >= halfway) {
            halfwayChecked = true;
            EXPECT_NEAR(fake::sound(track3).volume, 20,
                        1 + 40 * msPerTick / 1000.0 / c.crossfadeSeconds);
            EXPECT_GE(fake::sound(track3).volume + fake::sound(track0).volume, 39);
        }
    }
    int lasted = fake::clock() - cueAt;
    int expected = int(c.crossfadeSeconds * 1000);
    EXPECT_GE(lasted, expected);
    EXPECT_LE(lasted, expected + msPerTick);
    EXPECT_EQ(fake::sound(track3).volume, 40);
    EXPECT_FALSE(fake::sound(track0).playing);
}

const PacedFadeCase pacedFadeCases[] = {
    {"At60Hz", 60, 1, 2.0f},
    {"At1000Hz", 1000, 1, 2.0f},
    {"At10000Hz", 10000, 10, 2.0f},
    {"HalfASecondAt1000Hz", 1000, 1, 0.5f},
    {"TenSecondsAt250Hz", 250, 1, 10.0f},
};

INSTANTIATE_TEST_SUITE_P(Crossfade, PacedFade, ::testing::ValuesIn(pacedFadeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A crossfade of 0 s switches at the next tick: the new track at its target,
// the old one stopped.
TEST_F(ShowTest, APacedCrossfadeOfNoTimeSwitchesAtOnce) {
    options.tickRate = 1000;
    talk.crossfadeSeconds = 0;
    int track0 = trackOf(0), track1 = trackOf(1);
    standOn(track0, 30);
    show.currentFrame = musicCue(1).frame;
    soundtrackStep(); // starts track 1
    fake::advanceClock(1);
    soundtrackStep(); // straight to the target
    EXPECT_EQ(fake::sound(track1).volume, 35);
    EXPECT_EQ(fake::sound(track0).volume, 0);
    fake::advanceClock(1);
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeStage, FadeStage::idle);
    EXPECT_EQ(fake::soundsPlaying(), std::vector<int>{track1});
}
} // namespace
