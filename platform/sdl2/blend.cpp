/*
 * Blends rows of 8-bit colour into three 16-bit planes (r, g, b) whose channels are 8.8 fixed
 * point, and turns such planes into opaque ARGB pixels. The row loops start with a vector helper,
 * which returns how many entries it did, and go on from there one by one. roundPlanesRow gives the
 * nearest levels and fractionsRun the low bytes; from these two widenPlaneRun rebuilds the exact
 * channels. levelsOverRun works without planes: it lays 8-bit levels over existing pixels and
 * reports the span that changed.
 */
#include "platform/sdl2/sdl_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// SSE2 (every x86-64) does 8 channels per instruction: saturating differences
// give the step's direction, the high half of the product its size. The plain
// loops finish the rows and serve every other processor with the same results.
namespace {
constexpr int lanes = 8;
constexpr uint32_t opaqueAlpha = 0xFF000000u;

uint16_t mulHigh(uint16_t value, uint16_t weight) {
    return static_cast<uint16_t>((static_cast<uint32_t>(value) * weight) >> 16);
}

// Moves c towards the level by weight/65536 of the gap. At most one of up and down is nonzero, so
// unsigned arithmetic serves both directions, and the product is rounded down, so a step never
// passes its target. With c 0, level 255 and weight 32897 the gap is 65280 and the result 32768,
// which is level 128.
uint16_t blendChannel(uint16_t c, uint8_t level, uint16_t weight) {
    uint16_t to = static_cast<uint16_t>(level << 8);
    uint16_t up = to > c ? static_cast<uint16_t>(to - c) : 0;
    uint16_t down = c > to ? static_cast<uint16_t>(c - to) : 0;
    return static_cast<uint16_t>(c + mulHigh(up, weight) - mulHigh(down, weight));
}

uint32_t roundedLevel(uint16_t c) {
    return (c + 128u) >> 8; // channels stay at or below 0xFF00: no overflow past 255
}

uint32_t pixel(uint32_t r, uint32_t g, uint32_t b) {
    return opaqueAlpha | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Eight whole levels as 8.8 channels.
__m128i widenLevels(const uint8_t* levels) {
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels));
    // Zero goes into the low byte and the level into the high one: 0x12 becomes 0x1200.
    return _mm_unpacklo_epi8(_mm_setzero_si128(), bytes);
}

int blendVector(uint16_t* out, const uint8_t* colour, int count, uint16_t weight) {
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        auto* at = reinterpret_cast<__m128i*>(out + i);
        __m128i c = _mm_loadu_si128(at);
        __m128i to = widenLevels(colour + i);
        __m128i up = _mm_mulhi_epu16(_mm_subs_epu16(to, c), w);
        __m128i down = _mm_mulhi_epu16(_mm_subs_epu16(c, to), w);
        _mm_storeu_si128(at, _mm_sub_epi16(_mm_add_epi16(c, up), down));
    }
    return i;
}

int copyVector(uint16_t* out, const uint8_t* colour, int count) {
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), widenLevels(colour + i));
    return i;
}

// (c + 128) >> 8 for 8 channels, packed to bytes in the low half.
__m128i roundedLevels(const uint16_t* c) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    // The 16-bit add cannot wrap while channels stay at or below 0xFF00: 0xFF00 + 128 is 0xFF80,
    // level 255.
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(128)), 8);
    return _mm_packus_epi16(v, v);
}

// Eight opaque pixels from the low 8 levels of each plane's register.
void storePixels(uint32_t* out, __m128i r, __m128i g, __m128i b) {
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    // Interleaving bytes, then byte pairs, leaves b, g, r, alpha in memory, which a little-endian
    // x86 reads as 0xAARRGGBB.
    __m128i bg = _mm_unpacklo_epi8(b, g);
    __m128i ra = _mm_unpacklo_epi8(r, alpha);
    auto* at = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(at, _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(at + 1, _mm_unpackhi_epi16(bg, ra));
}

int roundVector(uint32_t* out, const uint16_t* r, const uint16_t* g, const uint16_t* b, int count) {
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        storePixels(out + i, roundedLevels(r + i), roundedLevels(g + i), roundedLevels(b + i));
    return i;
}

__m128i loadLevels(const uint8_t* levels) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels));
}

// Eight pixels' levels over out: a bit per byte of out that differs. The
// pixels are written only when one does.
uint32_t levelsOver(uint32_t* out, const uint8_t* r, const uint8_t* g, const uint8_t* b) {
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    __m128i bg = _mm_unpacklo_epi8(loadLevels(b), loadLevels(g));
    __m128i ra = _mm_unpacklo_epi8(loadLevels(r), alpha);
    __m128i low = _mm_unpacklo_epi16(bg, ra), high = _mm_unpackhi_epi16(bg, ra);
    auto* at = reinterpret_cast<__m128i*>(out);
    // Four mask bits per pixel, the low 16 for the first four pixels. Alpha is compared too, so a
    // pixel that was not opaque counts as changed.
    uint32_t same = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(low, _mm_loadu_si128(at))) |
        _mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_loadu_si128(at + 1))) << 16);
    if (same == 0xFFFFFFFFu) return 0;
    _mm_storeu_si128(at, low);
    _mm_storeu_si128(at + 1, high);
    return ~same;
}

int levelsOverVector(uint32_t* out, const uint8_t* r, const uint8_t* g, const uint8_t* b, int count,
                     ChangedSpan& changed) {
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        uint32_t differs = levelsOver(out + i, r + i, g + i, b + i);
        // Also keeps zero from the bit scans below, whose result for it is undefined.
        if (!differs) continue;
        // Mask bits 9 and 20 lie in pixels 2 and 5 of the eight, so an empty span becomes first i
        // + 2, end i + 6. Later blocks move only the end.
        if (changed.first == changed.end) changed.first = i + __builtin_ctz(differs) / 4;
        changed.end = i + (31 - __builtin_clz(differs)) / 4 + 1;
    }
    return i;
}

// Four pixels' levels of one plane as 32-bit lanes.
__m128i planeLevels(const uint32_t* argb, __m128i shift) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb));
    return _mm_and_si128(_mm_srl_epi32(v, shift), _mm_set1_epi32(0xFF));
}

// level << 8 plus the fraction's byte as a signed number: the byte goes to the
// high half of a lane and an arithmetic shift brings it down with its sign.
int widenVector(uint16_t* out, const uint32_t* argb, const uint8_t* fraction, int plane,
                int count) {
    // Plane 0 (r) is shifted down by 16 bits, plane 1 (g) by 8 and plane 2 (b) by 0.
    const __m128i shift = _mm_cvtsi32_si128(16 - 8 * plane);
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        __m128i levels =
            _mm_packs_epi32(planeLevels(argb + i, shift), planeLevels(argb + i + lanes / 2, shift));
        __m128i signedFraction =
            _mm_srai_epi16(_mm_unpacklo_epi8(_mm_setzero_si128(), loadLevels(fraction + i)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi16(_mm_slli_epi16(levels, 8), signedFraction));
    }
    return i;
}

int fractionsVector(uint8_t* out, const uint16_t* channel, int count) {
    // Without the mask the pack would saturate: 0x12C0 must give 0xC0, not 0xFF.
    const __m128i low = _mm_set1_epi16(0xFF);
    int i = 0;
    for (; i + 2 * lanes <= count; i += 2 * lanes) {
        auto* from = reinterpret_cast<const __m128i*>(channel + i);
        __m128i first = _mm_and_si128(_mm_loadu_si128(from), low);
        __m128i second = _mm_and_si128(_mm_loadu_si128(from + 1), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
    }
    return i;
}
#else
// Without SSE2 nothing is done ahead, so the plain loops start at 0 and cover the whole row.
int blendVector(uint16_t*, const uint8_t*, int, uint16_t) {
    return 0;
}
int copyVector(uint16_t*, const uint8_t*, int) {
    return 0;
}
int roundVector(uint32_t*, const uint16_t*, const uint16_t*, const uint16_t*, int) {
    return 0;
}
int levelsOverVector(uint32_t*, const uint8_t*, const uint8_t*, const uint8_t*, int, ChangedSpan&) {
    return 0;
}
int widenVector(uint16_t*, const uint32_t*, const uint8_t*, int, int) {
    return 0;
}
int fractionsVector(uint8_t*, const uint16_t*, int) {
    return 0;
}
#endif
} // namespace

// alpha / 255 as a rounded 16-bit fraction: 128 gives 32897 and 254 gives 65279. 255 would give
// 65536, which wraps to 0 and blends nothing, so blendPlanesRun handles full alpha without a
// weight.
uint16_t blendWeight(int alpha) {
    return static_cast<uint16_t>((alpha * 65536 + 127) / 255);
}

void blendPlaneRun(uint16_t* out, const uint8_t* colour, int count, uint16_t weight) {
    for (int i = blendVector(out, colour, count, weight); i < count; ++i)
        out[i] = blendChannel(out[i], colour[i], weight);
}

void copyPlaneRun(uint16_t* out, const uint8_t* colour, int count) {
    for (int i = copyVector(out, colour, count); i < count; ++i)
        out[i] = static_cast<uint16_t>(colour[i] << 8);
}

void blendPlanesRun(uint16_t* const out[3], const uint8_t* const colour[3], int count, int alpha) {
    // The copy also discards the old fractions, leaving whole levels.
    if (alpha == 255) {
        for (int p = 0; p < 3; ++p)
            copyPlaneRun(out[p], colour[p], count);
        return;
    }
    const uint16_t weight = blendWeight(alpha);
    for (int p = 0; p < 3; ++p)
        blendPlaneRun(out[p], colour[p], count, weight);
}

void roundPlanesRow(uint32_t* out, const uint16_t* r, const uint16_t* g, const uint16_t* b,
                    int count) {
    for (int i = roundVector(out, r, g, b, count); i < count; ++i)
        out[i] = pixel(roundedLevel(r[i]), roundedLevel(g[i]), roundedLevel(b[i]));
}

// Undoes the rounding: channel 0x12C0 was rounded up to level 0x13 and has the low byte 0xC0,
// which is -64 when signed, and 0x1300 - 64 is 0x12C0 again. Level and fraction must come from the
// same channel; level 255 with a positive fraction would pass 0xFF00.
void widenPlaneRun(uint16_t* out, const uint32_t* argb, const uint8_t* fraction, int plane,
                   int count) {
    for (int i = widenVector(out, argb, fraction, plane, count); i < count; ++i) {
        uint32_t level = (argb[i] >> (16 - 8 * plane)) & 0xFF;
        out[i] = static_cast<uint16_t>((level << 8) + static_cast<int8_t>(fraction[i]));
    }
}

void fractionsRun(uint8_t* out, const uint16_t* channel, int count) {
    for (int i = fractionsVector(out, channel, count); i < count; ++i)
        out[i] = static_cast<uint8_t>(channel[i]);
}

ChangedSpan levelsOverRun(uint32_t* out, const uint8_t* r, const uint8_t* g, const uint8_t* b,
                          int count) {
    // first == end means empty, and {0, 0} is returned when nothing differed. The plain loop
    // extends the span the vector part began; equal pixels between two changes are inside it.
    ChangedSpan changed{0, 0};
    for (int i = levelsOverVector(out, r, g, b, count, changed); i < count; ++i) {
        const uint32_t fresh = pixel(r[i], g[i], b[i]);
        if (fresh == out[i]) continue;
        out[i] = fresh;
        if (changed.first == changed.end) changed.first = i;
        changed.end = i + 1;
    }
    return changed;
}
