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

uint16_t blendChannel(uint16_t c, uint8_t level, uint16_t weight) {
    uint16_t to = static_cast<uint16_t>(level << 8);
    uint16_t up = to > c ? static_cast<uint16_t>(to - c) : 0;
    uint16_t down = c > to ? static_cast<uint16_t>(c - to) : 0;
    return static_cast<uint16_t>(c + mulHigh(up, weight) - mulHigh(down, weight));
}

uint32_t roundedLevel(uint16_t c) {
    return (c + 128u) >> 8; // channels stay at or below 0xFF00: no overflow past 255
}

#if defined(__SSE2__)
// Eight whole levels as 8.8 channels.
__m128i widenLevels(const uint8_t* levels) {
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels));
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
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(128)), 8);
    return _mm_packus_epi16(v, v);
}

int roundVector(uint32_t* out, const uint16_t* r, const uint16_t* g, const uint16_t* b, int count) {
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        __m128i bg = _mm_unpacklo_epi8(roundedLevels(b + i), roundedLevels(g + i));
        __m128i ra = _mm_unpacklo_epi8(roundedLevels(r + i), alpha);
        auto* at = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(at, _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(at + 1, _mm_unpackhi_epi16(bg, ra));
    }
    return i;
}
#else
int blendVector(uint16_t*, const uint8_t*, int, uint16_t) {
    return 0;
}
int copyVector(uint16_t*, const uint8_t*, int) {
    return 0;
}
int roundVector(uint32_t*, const uint16_t*, const uint16_t*, const uint16_t*, int) {
    return 0;
}
#endif
} // namespace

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
        out[i] =
            opaqueAlpha | roundedLevel(r[i]) << 16 | roundedLevel(g[i]) << 8 | roundedLevel(b[i]);
}
