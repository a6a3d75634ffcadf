// The real sound mixer's mix, without a device: what a voice adds to the
// device's stereo frames for its rate, channels, loop and gain, and how a
// streamed voice waits for its feeder and ends when the feeder is done.
#include "platform/sdl2/sdl_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// A power of two, so a 16-bit sample times this is exact in float: 16384 becomes 0.5 and -32768
// becomes -1.
constexpr float unit = 1.0f / 32768.0f; // one step of 16-bit PCM

// Copies the samples in as raw bytes and leaves the voice unstarted, so each test calls voiceStart
// before it mixes.
Voice voiceOf(const std::vector<int16_t>& pcm, int channels, double step = 1.0) {
    Voice v;
    const auto* bytes = reinterpret_cast<const char*>(pcm.data());
    v.pcm.assign(bytes, bytes + pcm.size() * sizeof(int16_t));
    v.channels = channels;
    v.step = step;
    return v;
}

// frames device frames of the one voice.
std::vector<float> mix(Voice& v, int frames) {
    std::vector<Voice*> voices{&v};
    // Silence to begin with, so that what the buffer holds afterwards came from the voice.
    std::vector<float> out(size_t(frames) * soundDeviceChannels, 0.0f);
    soundMix(voices, out.data(), frames);
    return out;
}

// left and right hold one value per device frame and need at least frames entries, as the test
// indexes them without a check.
struct Case {
    const char* what;
    std::vector<int16_t> pcm;
    int channels;
    double step;
    bool loop;
    int frames;
    std::vector<float> left, right; // in steps of 16-bit PCM
    bool playingAfter;
};

// In the last case the voice moves half a source frame per device frame: positions 0, 0.5, 1 and
// 1.5 give 0, 50, 100 and 150. It then stands at 2, inside the sound, and still plays.
const Case cases[] = {
    {"a stereo sound at the device's rate gives its samples exactly, then silence",
     {100, -100, 200, -200, 300, -300},
     2,
     1.0,
     false,
     4,
     {100, 200, 300, 0},
     {-100, -200, -300, 0},
     false},
    {"a mono sound goes to both channels at its full level",
     {1000, 2000, 3000, 4000},
     1,
     1.0,
     false,
     3,
     {1000, 2000, 3000},
     {1000, 2000, 3000},
     true},
    {"a looped sound's first frame follows its last",
     {10, 20, 30},
     1,
     1.0,
     true,
     7,
     {10, 20, 30, 10, 20, 30, 10},
     {10, 20, 30, 10, 20, 30, 10},
     true},
    {"a sound at half the device's rate is interpolated between its frames",
     {0, 100, 200},
     1,
     0.5,
     false,
     4,
     {0, 50, 100, 150},
     {0, 50, 100, 150},
     true},
};

TEST(SoundMix, VoicesAddTheirFramesByRateChannelsAndLoop) {
    for (const Case& c : cases) {
        Voice v = voiceOf(c.pcm, c.channels, c.step);
        voiceStart(v, c.loop);
        std::vector<float> out = mix(v, c.frames);
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], c.left[i] * unit) << c.what << ", frame " << i;
            EXPECT_FLOAT_EQ(out[2 * i + 1], c.right[i] * unit) << c.what << ", frame " << i;
        }
        EXPECT_EQ(v.playing, c.playingAfter) << c.what;
    }
}

// The samples are all 16384, or 0.5, so only the gain shows in the output: 0.5 at frame 0, 0.25 at
// frame 4, 0.0625 at frame 7.
TEST(SoundMix, AVolumeChangeMovesInAStraightLineAcrossOneMix) {
    Voice v = voiceOf(std::vector<int16_t>(64, 16384), 1);
    voiceStart(v, true);
    v.target = 0.0f; // as soundSetVolume does while the voice plays
    std::vector<float> out = mix(v, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[2 * i], 0.5f * (1.0f - i / 8.0f), 1e-6) << "frame " << i;
    // The gain arrives at its target only after the eighth frame, so the next mix is the first to
    // be exactly silent.
    out = mix(v, 4);
    for (float sample : out)
        EXPECT_EQ(sample, 0.0f);
}

// The first frame sums to 60000 steps, about 1.83, and is held at 1.0; in the second, 30000 and
// -30000 cancel out.
TEST(SoundMix, VoicesAddUpAndTheSumIsClipped) {
    Voice a = voiceOf({30000, 30000}, 1), b = voiceOf({30000, -30000}, 1);
    voiceStart(a, false);
    voiceStart(b, false);
    std::vector<Voice*> voices{&a, &b};
    std::vector<float> out(4, 0.0f);
    soundMix(voices, out.data(), 2);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 0.0f);
}

// The newest frame is held back until another follows it or the ring is drained: the first mix
// gives 1 and keeps 2, the second gives 2, 3, 4 and keeps 5, the third gives 5 and ends.
TEST(SoundMix, AStreamedVoiceWaitsForItsFeederAndEndsWhenItIsDone) {
    Voice v = voiceOf({1, 2}, 1); // the head
    v.streamed = true;
    // Must agree with the length of the array allocated below.
    v.ring.capacity = 4;
    v.ring.pcm = std::make_unique<int16_t[]>(4);
    voiceStart(v, false);
    std::vector<float> out = mix(v, 3);
    EXPECT_FLOAT_EQ(out[0], 1 * unit);
    EXPECT_EQ(out[2], 0.0f) << "the ring is empty: silence, the voice waits";
    EXPECT_TRUE(v.playing);
    for (int16_t i = 0; i < 3; ++i)
        v.ring.pcm[size_t(i)] = int16_t(3 + i);
    // With one channel a sample is a frame, so this makes three frames available, after their
    // samples are in place.
    v.ring.count = 3;
    out = mix(v, 3);
    EXPECT_FLOAT_EQ(out[0], 2 * unit) << "the head's last frame, then the ring's";
    EXPECT_FLOAT_EQ(out[2], 3 * unit);
    EXPECT_FLOAT_EQ(out[4], 4 * unit);
    v.ring.drained = true;
    out = mix(v, 3);
    EXPECT_FLOAT_EQ(out[0], 5 * unit) << "the last frame is heard";
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_FALSE(v.playing) << "drained and played out";
}
} // namespace
