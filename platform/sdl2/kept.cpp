#include <algorithm>
#include <vector>

#include "platform/sdl2/sdl_blend.h"
#include "platform/sdl2/sdl_kept.h"

// A group's flag says whether its fraction bytes hold its channels' fractions;
// where it is clear every channel of the group is whole and the bytes are
// neither read nor written, so a pass of copies rounds nothing and moves no
// fraction.
namespace {

constexpr int planes = 3;
constexpr int fractionGroup = 64; // pixels of a row whose fractions are kept or dropped together

struct Kept {
    int width = 0, height = 0;
    int groups = 0;                        // fraction groups per row
    std::vector<uint32_t> pixels;          // as on screen
    std::vector<uint8_t> fraction[planes]; // per pixel; read only in a group that holds fractions
    std::vector<uint8_t> fractional;       // per row and group: 0 when every channel is whole
    std::vector<uint32_t> row;             // pixels on their way to the screen
};

// The rectangle being blended, as 8.8 planes.
struct Widened {
    std::vector<uint16_t> channel[planes]; // room for the rows keptStart was given
    int left = 0, top = 0, right = 0, bottom = 0;
};

Kept kept;
Widened widened;
KeptChange changed{0, 0, 0, 0};

// Row y's pixels from first to end (exclusive) are added; rows come in any order.
void addPixels(int y, int first, int end) {
    KeptChange& c = changed;
    bool none = c.right <= c.left;
    c.left = none ? first : std::min(c.left, first);
    c.right = none ? end : std::max(c.right, end);
    c.top = none ? y : std::min(c.top, y);
    c.bottom = none ? y + 1 : std::max(c.bottom, y + 1);
}

// count fresh pixels go on screen from (left, y) on; the pixels from the first
// to the last that changed are added to the change.
void replacePixels(int y, int left, const uint32_t* fresh, int count) {
    uint32_t* shown = &kept.pixels[static_cast<size_t>(y) * kept.width + left];
    if (std::equal(fresh, fresh + count, shown)) return; // memcmp: the usual case
    int first = 0, end = count;
    while (fresh[first] == shown[first])
        ++first;
    while (fresh[end - 1] == shown[end - 1])
        --end;
    std::copy(fresh + first, fresh + end, shown + first);
    addPixels(y, left + first, left + end);
}

void zeroFractions(int y, int left, int right) {
    const size_t at = static_cast<size_t>(y) * kept.width;
    for (int p = 0; p < planes; ++p)
        std::fill(&kept.fraction[p][at + left], &kept.fraction[p][at + right], 0);
}

// Calls f(flag, groupLeft, groupRight) for each fraction group that columns
// [left, right) of row y meet.
template <typename F> void forGroups(int y, int left, int right, F f) {
    uint8_t* flags = &kept.fractional[static_cast<size_t>(y) * kept.groups];
    for (int g = left / fractionGroup; g * fractionGroup < right; ++g)
        f(flags[g], g * fractionGroup, std::min((g + 1) * fractionGroup, kept.width));
}

// Before a blend reads row y's fractions in [left, right): a group that held
// none gets fraction bytes of 0, which it keeps from then on.
void keepFractions(int y, int left, int right) {
    forGroups(y, left, right, [y](uint8_t& fractional, int groupLeft, int groupRight) {
        if (fractional) return;
        zeroFractions(y, groupLeft, groupRight);
        fractional = 1;
    });
}

// After a copy of row y's [left, right), whose channels are now whole: a group
// it fills holds no fractions; in a group it meets in part, its pixels' are 0.
void dropFractions(int y, int left, int right) {
    forGroups(y, left, right, [=](uint8_t& fractional, int groupLeft, int groupRight) {
        if (!fractional) return;
        if (left <= groupLeft && groupRight <= right)
            fractional = 0;
        else
            zeroFractions(y, std::max(left, groupLeft), std::min(right, groupRight));
    });
}

} // namespace

uint32_t* keptStart(int width, int height, int rows) {
    const size_t pixels = static_cast<size_t>(width) * height;
    kept.width = width;
    kept.height = height;
    kept.groups = (width + fractionGroup - 1) / fractionGroup;
    kept.pixels.assign(pixels, 0xFF000000u);
    kept.fractional.assign(static_cast<size_t>(height) * kept.groups, 0); // whole levels
    kept.row.assign(static_cast<size_t>(width), 0);
    for (int p = 0; p < planes; ++p) {
        kept.fraction[p].assign(pixels, 0);
        widened.channel[p].resize(static_cast<size_t>(rows) * width);
    }
    widened.left = widened.right = widened.top = widened.bottom = 0;
    changed = KeptChange{0, 0, 0, 0};
    return kept.pixels.data();
}

const uint32_t* keptPixels() {
    return kept.pixels.data();
}

void keptCopyRow(int y, int left, const uint8_t* r, const uint8_t* g, const uint8_t* b, int count) {
    const ChangedSpan changed =
        levelsOverRun(&kept.pixels[static_cast<size_t>(y) * kept.width + left], r, g, b, count);
    if (changed.first < changed.end) addPixels(y, left + changed.first, left + changed.end);
    dropFractions(y, left, left + count);
}

void keptCopyPixels(int y, int left, const uint32_t* argb, int count) {
    replacePixels(y, left, argb, count);
    dropFractions(y, left, left + count);
}

uint16_t* keptWidenedAt(int plane, int x, int y) {
    const size_t width = widened.right - widened.left;
    return &widened.channel[plane][(y - widened.top) * width + (x - widened.left)];
}

void keptWiden(int left, int top, int right, int bottom) {
    if (left >= right) left = right = 0;
    widened.left = left;
    widened.right = right;
    widened.top = top;
    widened.bottom = bottom;
    for (int y = top; left < right && y < bottom; ++y) {
        keepFractions(y, left, right);
        const size_t at = static_cast<size_t>(y) * kept.width + left;
        for (int p = 0; p < planes; ++p)
            widenPlaneRun(keptWidenedAt(p, left, y), &kept.pixels[at], &kept.fraction[p][at], p,
                          right - left);
    }
}

void keptNarrow() {
    const int left = widened.left, count = widened.right - widened.left;
    for (int y = widened.top; count > 0 && y < widened.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * kept.width + left;
        roundPlanesRow(kept.row.data(), keptWidenedAt(0, left, y), keptWidenedAt(1, left, y),
                       keptWidenedAt(2, left, y), count);
        for (int p = 0; p < planes; ++p)
            fractionsRun(&kept.fraction[p][at], keptWidenedAt(p, left, y), count);
        replacePixels(y, left, kept.row.data(), count);
    }
}

KeptChange keptTakeChange() {
    KeptChange c = changed;
    changed = KeptChange{0, 0, 0, 0};
    return c;
}
