// The 3D sprite passes' pixel kernels: the vector code and the plain loops give
// the same channels, a blend repeated at the finale's alpha reaches the colour
// exactly once rounded, rounding packs the channels as ARGB8888, and a channel
// kept as its rounded level and its fraction comes back as it was.
#include "platform/sdl2/sdl_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
// The contract written out per channel: the step towards the colour, cut
// towards the old value, in units of 1/65536.
uint16_t expectedBlend(uint16_t c, uint8_t level, uint16_t weight) {
    const uint32_t to = uint32_t(level) << 8;
    if (to >= c) return uint16_t(c + (((to - c) * weight) >> 16));
    return uint16_t(c - (((c - to) * weight) >> 16));
}

TEST(Blend, EveryChannelOfARunFollowsTheContract) {
    std::mt19937 random(7);
    // Lengths around the vector width, so both the vector part and the rest are met.
    for (int count : {1, 7, 8, 9, 24, 1021}) {
        for (int alpha : {1, 8, 77, 128, 254}) {
            std::vector<uint16_t> picture(count);
            std::vector<uint8_t> colour(count);
            for (int i = 0; i < count; ++i) {
                picture[i] = uint16_t(random() % 0xFF01); // 8.8 channels up to 255.0
                colour[i] = uint8_t(random());
            }
            std::vector<uint16_t> out = picture;
            blendPlaneRun(out.data(), colour.data(), count, blendWeight(alpha));
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[i], expectedBlend(picture[i], colour[i], blendWeight(alpha)))
                    << "count " << count << " alpha " << alpha << " at " << i;
        }
    }
}

TEST(Blend, WeightsAreAlphaOf255InSixteenBits) {
    EXPECT_EQ(blendWeight(8), 2056);    // 8 / 255 = 0.031373
    EXPECT_EQ(blendWeight(128), 32897); // 128 / 255 = 0.50196: 32896.5, rounded
    EXPECT_EQ(blendWeight(254), 65279); // below 65536: fits 16 bits
}

// Every start level towards every colour level at alpha 8, as the finale's
// background does pass after pass: within 400 passes the rounded picture is the
// colour and stays it.
TEST(Blend, RepeatedLowAlphaReachesTheColourExactly) {
    constexpr int levels = 256;
    std::vector<uint16_t> picture(levels * levels);
    std::vector<uint8_t> colour(levels * levels);
    for (int from = 0; from < levels; ++from)
        for (int to = 0; to < levels; ++to) {
            picture[from * levels + to] = uint16_t(from << 8);
            colour[from * levels + to] = uint8_t(to);
        }
    for (int pass = 0; pass < 400; ++pass)
        blendPlaneRun(picture.data(), colour.data(), int(picture.size()), blendWeight(8));
    std::vector<uint32_t> rounded(picture.size());
    roundPlanesRow(rounded.data(), picture.data(), picture.data(), picture.data(),
                   int(picture.size()));
    for (size_t i = 0; i < picture.size(); ++i)
        ASSERT_EQ(rounded[i] & 0xFF, colour[i]) << "from level " << i / levels;
}

TEST(Blend, AnOpaqueRunCopiesTheColour) {
    std::vector<uint8_t> colour(37);
    for (size_t i = 0; i < colour.size(); ++i)
        colour[i] = uint8_t(i * 7);
    std::vector<uint16_t> out(colour.size(), 0x1234);
    copyPlaneRun(out.data(), colour.data(), int(out.size()));
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], colour[i] << 8);
}

TEST(Blend, RoundingPacksNearestLevelsAsArgb) {
    // 0x12.80 rounds up, 0x34.7F down, 0xFF.00 stays; 19 pixels: vector part and rest.
    const int count = 19;
    std::vector<uint16_t> r(count, 0x1280), g(count, 0x347F), b(count, 0xFF00);
    r[count - 1] = 0x0000;
    std::vector<uint32_t> out(count);
    roundPlanesRow(out.data(), r.data(), g.data(), b.data(), count);
    for (int i = 0; i < count - 1; ++i)
        EXPECT_EQ(out[i], 0xFF1334FFu) << i;
    EXPECT_EQ(out[count - 1], 0xFF0034FFu);
}

// Every 8.8 channel a blend can leave (0 to 255.0), in each plane, through the
// rounded pixel and the fraction and back; runs of 8.8 channels long enough for
// the vector part and the rest.
TEST(Blend, AChannelKeptAsLevelAndFractionWidensToItself) {
    constexpr int count = 0xFF01;
    std::vector<uint16_t> channel(count), other(count, 0x8080);
    for (int i = 0; i < count; ++i)
        channel[i] = uint16_t(i);
    for (int plane = 0; plane < 3; ++plane) {
        const uint16_t* planes[3] = {other.data(), other.data(), other.data()};
        planes[plane] = channel.data();
        std::vector<uint32_t> argb(count);
        roundPlanesRow(argb.data(), planes[0], planes[1], planes[2], count);
        std::vector<uint8_t> fraction(count);
        fractionsRun(fraction.data(), channel.data(), count);
        std::vector<uint16_t> back(count);
        widenPlaneRun(back.data(), argb.data(), fraction.data(), plane, count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(back[i], channel[i]) << "plane " << plane;
    }
}

// 19 pixels (vector part and rest) of which a table of spans differ; the
// levels land as opaque ARGB and the span of those that differed comes back.
TEST(Blend, LevelsOverPixelsPackAsArgbAndTellWhatChanged) {
    const int count = 19;
    std::vector<uint8_t> r(count), g(count), b(count);
    std::vector<uint32_t> want(count);
    for (int i = 0; i < count; ++i) {
        r[i] = uint8_t(i * 13);
        g[i] = uint8_t(255 - i);
        b[i] = uint8_t(i * 101);
        want[i] = 0xFF000000u | uint32_t(r[i]) << 16 | uint32_t(g[i]) << 8 | b[i];
    }
    struct Case {
        int first, end; // pixels that differ before the run
    };
    for (Case c : {Case{0, 0}, Case{0, 19}, Case{3, 4}, Case{7, 9}, Case{2, 17}, Case{18, 19}}) {
        std::vector<uint32_t> out = want;
        for (int i = c.first; i < c.end; ++i)
            out[i] ^= 1u << (i % 24); // one channel bit off
        ChangedSpan changed = levelsOverRun(out.data(), r.data(), g.data(), b.data(), count);
        EXPECT_EQ(out, want) << c.first << "-" << c.end;
        EXPECT_EQ(changed.end - changed.first, c.end - c.first);
        if (c.end > c.first) {
            EXPECT_EQ(changed.first, c.first);
        }
    }
}
} // namespace
