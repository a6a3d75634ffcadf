// The picture the 3D sprite passes keep as pixels on screen and fractions:
// after any mix of copies straight on screen and blends on widened rectangles,
// the pixels on screen are the 8.8 planes that ran every step in full, rounded,
// the planes come back whole when widened, and the change taken after a few
// steps is exactly the rectangle around the pixels each of them changed.
#include "platform/sdl2/sdl_blend.h"
#include "platform/sdl2/sdl_kept.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {
// Three fraction groups of 64 pixels and a part of one; two bands of rows.
constexpr int width = 150, height = 20, rows = 16;

struct Reference {
    std::vector<uint16_t> channel[3]; // 8.8, as the passes kept them before
};

uint16_t* at(Reference& ref, int p, int x, int y) {
    return &ref.channel[p][y * width + x];
}

std::vector<uint32_t> rounded(Reference& ref) {
    std::vector<uint32_t> out(width * height);
    for (int y = 0; y < height; ++y)
        roundPlanesRow(&out[y * width], at(ref, 0, 0, y), at(ref, 1, 0, y), at(ref, 2, 0, y),
                       width);
    return out;
}

// The bounding rectangle of the pixels that differ, or an empty one.
KeptChange difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    KeptChange c{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (a[y * width + x] != b[y * width + x]) {
                c = KeptChange{std::min(c.left, x), std::min(c.top, y), std::max(c.right, x + 1),
                               std::max(c.bottom, y + 1)};
            }
    return c.right > c.left ? c : KeptChange{0, 0, 0, 0};
}

KeptChange around(KeptChange a, KeptChange b) {
    if (a.right <= a.left) return b;
    if (b.right <= b.left) return a;
    return KeptChange{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

struct Steps {
    std::mt19937 random{11};
    Reference ref;
    std::vector<uint8_t> colour[3] = {std::vector<uint8_t>(width), std::vector<uint8_t>(width),
                                      std::vector<uint8_t>(width)};

    int below(int n) { return int(random() % unsigned(n)); }

    // A few colours only, so that copies often leave a pixel as it was.
    void newColours() {
        for (auto& plane : colour)
            for (auto& level : plane)
                level = uint8_t(below(3) * 120);
    }

    // Whole groups now and then, so that a copy drops a group's fractions.
    void copyRow() {
        const int y = below(height);
        const bool wholeGroups = below(3) == 0;
        const int left = wholeGroups ? 64 * below(2) : below(width);
        const int count = wholeGroups ? 64 + below(width - 64 - left + 1) : 1 + below(width - left);
        if (below(2)) {
            keptCopyRow(y, left, colour[0].data(), colour[1].data(), colour[2].data(), count);
        } else {
            std::vector<uint32_t> packed(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                packed[size_t(i)] = 0xFF000000u | uint32_t(colour[0][size_t(i)]) << 16 |
                                    uint32_t(colour[1][size_t(i)]) << 8 | colour[2][size_t(i)];
            keptCopyPixels(y, left, packed.data(), count);
        }
        for (int p = 0; p < 3; ++p)
            copyPlaneRun(at(ref, p, left, y), colour[p].data(), count);
    }

    // A rectangle widened, blended at a low or high alpha, with a copy among
    // its rows now and then, and narrowed.
    void blendRect() {
        const int top = below(height - rows + 1), bottom = top + 1 + below(rows);
        const int left = below(width), right = left + 1 + below(width - left);
        const uint16_t weight = blendWeight(below(2) ? 8 : 1 + below(254));
        keptWiden(left, top, right, bottom);
        for (int y = top; y < bottom; ++y)
            for (int p = 0; p < 3; ++p) {
                if (below(8) == 0) {
                    copyPlaneRun(keptWidenedAt(p, left, y), colour[p].data(), right - left);
                    copyPlaneRun(at(ref, p, left, y), colour[p].data(), right - left);
                    continue;
                }
                blendPlaneRun(keptWidenedAt(p, left, y), colour[p].data(), right - left, weight);
                blendPlaneRun(at(ref, p, left, y), colour[p].data(), right - left, weight);
            }
        keptNarrow();
    }
};

TEST(Kept, CopiesAndBlendsKeepThePlanesOfEveryStepInFull) {
    Steps steps;
    uint32_t* start = keptStart(width, height, rows);
    for (int i = 0; i < width * height; ++i)
        start[i] = 0xFF000000u | uint32_t(steps.random()) >> 8;
    for (int p = 0; p < 3; ++p) {
        steps.ref.channel[p].resize(width * height);
        for (int i = 0; i < width * height; ++i)
            steps.ref.channel[p][i] = uint16_t(((start[i] >> (16 - 8 * p)) & 0xFF) << 8);
    }
    std::vector<uint32_t> before(start, start + width * height);
    KeptChange want{0, 0, 0, 0};
    for (int step = 0; step < 3000; ++step) {
        steps.newColours();
        if (steps.below(2))
            steps.copyRow();
        else
            steps.blendRect();
        std::vector<uint32_t> now(keptPixels(), keptPixels() + width * height);
        ASSERT_EQ(now, rounded(steps.ref)) << "step " << step;
        want = around(want, difference(before, now));
        before = now;
        if (steps.below(3)) continue; // the change of one to a few steps
        KeptChange got = keptTakeChange();
        ASSERT_EQ(std::vector<int>({got.left, got.top, got.right, got.bottom}),
                  std::vector<int>({want.left, want.top, want.right, want.bottom}))
            << "step " << step;
        want = KeptChange{0, 0, 0, 0};
    }
    // Every channel, fraction included, widened back: one band of rows at a time.
    for (int top = 0; top < height; top += rows) {
        const int bottom = std::min(top + rows, height);
        keptWiden(0, top, width, bottom);
        for (int y = top; y < bottom; ++y)
            for (int p = 0; p < 3; ++p)
                ASSERT_TRUE(std::equal(keptWidenedAt(p, 0, y), keptWidenedAt(p, 0, y) + width,
                                       at(steps.ref, p, 0, y)))
                    << "row " << y << " plane " << p;
        keptNarrow();
    }
}
} // namespace
