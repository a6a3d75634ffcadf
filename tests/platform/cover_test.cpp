// The cover of the 3D sprite passes: running only the visible parts of a
// band's draws gives exactly the channels that running every draw in full
// does, and the pixels a later copy hides are not run at all.
#include "platform/sdl2/sdl_blend.h"
#include "platform/sdl2/sdl_cover.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
constexpr int width = 64, height = 48, bandRows = 16;

struct TestDraw {
    CoverDraw at;
    int alpha;
};

// Each draw's colour differs per draw and per pixel, so a part run out of
// order or at the wrong place shows.
uint8_t drawLevel(int draw, int x, int y) {
    return uint8_t(draw * 37 + x * 5 + y * 11);
}

void runRect(std::vector<uint16_t>& picture, const TestDraw& d, int draw, int left, int top,
             int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint8_t level = drawLevel(draw, x, y);
            const uint8_t* colour[3] = {&level, &level, &level};
            uint16_t* out[3] = {&picture[y * width + x], &picture[y * width + x],
                                &picture[y * width + x]};
            if (d.alpha == 255) {
                copyPlaneRun(out[0], colour[0], 1);
                continue;
            }
            if (d.alpha > 0) blendPlaneRun(out[0], colour[0], 1, blendWeight(d.alpha));
        }
}

// Every draw in full, in order: what the picture must hold.
std::vector<uint16_t> fullDraws(const std::vector<TestDraw>& draws) {
    std::vector<uint16_t> picture(width * height, 0x4080);
    for (int i = 0; i < int(draws.size()); ++i) {
        const CoverDraw& a = draws[i].at;
        runRect(picture, draws[i], i, a.left, a.top, a.right, a.bottom);
    }
    return picture;
}

// Band by band, only the visible parts; counts the pixels run.
std::vector<uint16_t> visibleDraws(const std::vector<TestDraw>& draws, long& pixelsRun) {
    std::vector<uint16_t> picture(width * height, 0x4080);
    std::vector<CoverDraw> band;
    std::vector<int> index;
    std::vector<CoverPart> parts;
    pixelsRun = 0;
    for (int top = 0; top < height; top += bandRows) {
        band.clear();
        index.clear();
        for (int i = 0; i < int(draws.size()); ++i)
            if (draws[i].at.top < top + bandRows && draws[i].at.bottom > top) {
                band.push_back(draws[i].at);
                index.push_back(i);
            }
        coverVisibleParts(band, top, top + bandRows, parts);
        for (const CoverPart& p : parts) {
            EXPECT_LT(p.left, p.right);
            EXPECT_LT(p.top, p.bottom);
            runRect(picture, draws[index[p.draw]], index[p.draw], p.left, p.top, p.right, p.bottom);
            pixelsRun += long(p.right - p.left) * (p.bottom - p.top);
        }
    }
    return picture;
}

TestDraw rect(int left, int top, int right, int bottom, int alpha) {
    return TestDraw{CoverDraw{left, top, right, bottom, alpha == 255}, alpha};
}

// The finale's first picture in small: the background at a low alpha, then
// opaque tiles in a grid that misses the left columns and runs past the bottom.
std::vector<TestDraw> tileGrid() {
    std::vector<TestDraw> draws{rect(0, 0, width, height, 8)};
    for (int x = 4; x < width; x += 6)
        for (int y = 0; y < height; y += 6)
            draws.push_back(rect(x, y, std::min(x + 6, width), std::min(y + 6, height), 255));
    return draws;
}

TEST(Cover, VisiblePartsGiveTheChannelsOfEveryDrawInFull) {
    struct Case {
        const char* name;
        std::vector<TestDraw> draws;
    };
    const std::vector<Case> cases{
        {"tile grid over the background", tileGrid()},
        {"copies and blends overlapping",
         {rect(0, 0, width, height, 8), rect(3, 5, 30, 20, 255), rect(10, 0, 40, 17, 128),
          rect(20, 10, 50, 40, 255), rect(0, 12, 64, 16, 1), rect(25, 14, 35, 33, 254),
          rect(28, 15, 29, 16, 255), rect(0, 0, 64, 48, 0)}},
        {"a copy under a blend under a copy",
         {rect(5, 5, 25, 25, 255), rect(10, 10, 30, 30, 77), rect(0, 8, 20, 12, 255),
          rect(12, 0, 14, 48, 200)}},
        {"touching and nested copies at the band edges",
         {rect(0, 15, 32, 17, 255), rect(32, 15, 64, 17, 255), rect(10, 16, 20, 32, 100),
          rect(0, 0, 64, 48, 255), rect(8, 8, 56, 40, 255), rect(16, 16, 48, 32, 50)}},
    };
    for (const Case& c : cases) {
        long pixelsRun = 0;
        EXPECT_EQ(visibleDraws(c.draws, pixelsRun), fullDraws(c.draws)) << c.name;
    }
}

TEST(Cover, RandomDrawsGiveTheChannelsOfEveryDrawInFull) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        std::vector<TestDraw> draws;
        for (int i = 0; i < 12; ++i) {
            int left = int(random() % width), top = int(random() % height);
            int right = left + 1 + int(random() % (width - left));
            int bottom = top + 1 + int(random() % (height - top));
            int alpha = random() % 3 == 0 ? 255 : int(random() % 256);
            draws.push_back(rect(left, top, right, bottom, alpha));
        }
        long pixelsRun = 0;
        ASSERT_EQ(visibleDraws(draws, pixelsRun), fullDraws(draws)) << "round " << round;
    }
}

// Only the background's uncovered columns and the tiles themselves are run.
TEST(Cover, PixelsUnderALaterCopyAreNotRun) {
    long pixelsRun = 0;
    visibleDraws(tileGrid(), pixelsRun);
    EXPECT_EQ(pixelsRun, long(4 * height) + long((width - 4) * height));
}

TEST(Cover, WithoutACopyEveryDrawRunsInFull) {
    std::vector<CoverDraw> band{{0, 0, 10, 20, false}, {5, 4, 9, 8, false}};
    std::vector<CoverPart> parts;
    coverVisibleParts(band, 0, 16, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].draw, 0);
    EXPECT_EQ(parts[0].bottom, 16); // clipped to the band
    EXPECT_EQ(parts[1].draw, 1);
    EXPECT_EQ(parts[1].right, 9);
}
} // namespace
