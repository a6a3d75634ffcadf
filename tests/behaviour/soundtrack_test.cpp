// Music cues and the crossfade, with the 32-bit float step counts.
#include <cmath>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "shell/show_records.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "tests/behaviour/show_fixture.h"

namespace {
// Gives the sound handle behind a cue. Handles come from loading, so the tests take them from the
// cue list instead of fixing numbers.
int trackOf(int cue) {
    return musicCue(cue).sound;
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
    // 0 stands for no outgoing track, which works because no registered cue has handle 0.
    int outgoing = c.cue > 0 ? trackOf(c.cue - 1) : 0;
    if (outgoing) {
        soundPlay(outgoing, true);
        soundSetVolume(outgoing, 50);
        // The state a finished fade leaves behind: idle, level 0, and the playing track as the one
        // to fade out next. The checks after the loop expect the same shape for the new track.
        crossfade = Crossfade{.fadeStage = FadeStage::idle,
                              .fadeInSound = outgoing,
                              .fadeOutSound = outgoing,
                              .fadeTarget = 50,
                              .fadeLevel = 0};
    }
    show.musicLevelFactor = c.musicLevelFactor;
    // The frame stays on the cue for the whole fade, so the cue matches again in every step and
    // must not restart its track.
    show.currentFrame = musicCue(c.cue).frame;
    soundtrackStep(); // selects the cue and starts its track
    EXPECT_EQ(crossfade.fadeStage, FadeStage::running);
    EXPECT_EQ(fake::sound(incoming).playCount, 1);
    EXPECT_TRUE(fake::sound(incoming).loop);
    float target = musicCue(c.cue).volume * c.musicLevelFactor;
    int steps = 0;
    // The cap keeps a fade that never ends from hanging the test; the step count check then fails.
    while (crossfade.fadeStage == FadeStage::running && steps < 100000) {
        // Cleared before each step, so that after the loop the log holds only what the ending step
        // did.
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
        // Both volumes are rounded down separately, so their sum may fall one short of the target:
        // at level 10.5 of 35 they are 10 and 24, together 34.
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

// A cue that matches while a fade runs takes over at once.
TEST_F(ShowTest, ACueTakesOverARunningFade) {
    int track1 = trackOf(0), track2 = trackOf(1), track3 = trackOf(2);
    show.currentFrame = 495;
    crossfade = Crossfade{.fadeStage = FadeStage::idle,
                          .fadeInSound = track1,
                          .fadeOutSound = track1,
                          .fadeTarget = 30,
                          .fadeLevel = 0};
    soundPlay(track1, true);
    // About 10.5 of the 35 is reached: track 2 plays at 10 and track 1 at 35 - 10.5, rounded down
    // to 24.
    for (int i = 0; i < 10502; ++i)
        soundtrackStep(); // start plus 10,501 fade steps
    EXPECT_EQ(fake::sound(track2).volume, 10);
    EXPECT_EQ(fake::sound(track1).volume, 24);
    float levelReached = crossfade.fadeLevel;

    show.currentFrame = 1138;
    fake::clearLog();
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeInSound, track3);
    // The outgoing track changes only when a fade completes, so track 1 is still the one fading
    // out and track 2 drops out of the fade.
    EXPECT_EQ(crossfade.fadeOutSound, track1);
    EXPECT_EQ(crossfade.fadeLevel, levelReached);
    EXPECT_FLOAT_EQ(crossfade.fadeTarget, 20.0f);
    EXPECT_EQ(fake::log(), std::vector<std::string>{"soundPlay " + std::to_string(track3) + " 1"});

    int volumeCallsOfTrack2 = fake::sound(track2).volumeCalls;
    soundtrackStep();
    EXPECT_EQ(fake::sound(track3).volume, 10); // the level carries on
    // Measured against the new target: 20 - 10.5, rounded down, so track 1 falls from 24 to 9 in a
    // single step.
    EXPECT_EQ(fake::sound(track1).volume, 9);
    while (crossfade.fadeStage == FadeStage::running)
        soundtrackStep();
    EXPECT_EQ(fake::sound(track3).volume, 20);
    EXPECT_FALSE(fake::sound(track1).playing);
    EXPECT_TRUE(fake::sound(track2).playing); // left at the volume it had reached
    EXPECT_EQ(fake::sound(track2).volume, 10);
    EXPECT_EQ(fake::sound(track2).volumeCalls, volumeCallsOfTrack2);
}

// The parts build on each other: each starts from the crossfade state the one before left.
TEST_F(ShowTest, SelectionRules) {
    int track1 = trackOf(0), track2 = trackOf(1);
    show.currentFrame = -3; // a negative frame selects the cue at frame 0
    soundtrackStep();
    EXPECT_EQ(crossfade.fadeInSound, track1);
    // Run to the end so that track 1 becomes the outgoing track, which the last check relies on.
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
    // 35 * 0.1; the fade keeps the fraction and only the volumes set are whole numbers.
    EXPECT_FLOAT_EQ(crossfade.fadeTarget, 3.5f);
    EXPECT_EQ(crossfade.fadeOutSound, track1);
}
} // namespace
