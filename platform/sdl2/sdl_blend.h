#pragma once
#include <cstdint>

// The pixel kernels of the 3D sprite passes, on planes of one colour channel.
// Picture channels are 8.8 fixed point (uint16_t); sprite channels are whole
// levels (uint8_t), which are exact in 8.8 as level << 8. Real platform only.

// The blend's weight for alpha 1-254 (of 255), in units of 1/65536.
uint16_t blendWeight(int alpha);
// out = out + (colour - out) * weight, the step cut towards the old value, for
// count channels: a channel moves at least 1/256 of a level while it lies
// 32/256 or more (at alpha 8) from the colour, so a blend repeated stops within
// 1/8 of a level of it and the rounded picture reaches it exactly.
void blendPlaneRun(uint16_t* out, const uint8_t* colour, int count, uint16_t weight);
// Alpha 255: out = colour.
void copyPlaneRun(uint16_t* out, const uint8_t* colour, int count);
// The three planes (red, green, blue) of a run at once: alpha 255 copies,
// alpha 1-254 blends with blendWeight(alpha).
void blendPlanesRun(uint16_t* const out[3], const uint8_t* const colour[3], int count, int alpha);
// One row of ARGB8888 from three planes, each channel rounded to the nearest level.
void roundPlanesRow(uint32_t* out, const uint16_t* r, const uint16_t* g, const uint16_t* b,
                    int count);

// Between passes a channel is kept as its rounded level, in the ARGB8888 picture
// on screen, and its fraction: the low byte of the 8.8 channel, which read as a
// signed byte is the channel less level << 8 (-128 to 127).
// 8.8 channels of plane (0 red, 1 green, 2 blue) from pixels and their fractions.
void widenPlaneRun(uint16_t* out, const uint32_t* argb, const uint8_t* fraction, int plane,
                   int count);
// The fractions of 8.8 channels.
void fractionsRun(uint8_t* out, const uint16_t* channel, int count);
// The pixels that changed in a run: from first to end (exclusive), none when equal.
struct ChangedSpan {
    int first, end;
};
// Whole levels from three planes over count ARGB8888 pixels (alpha 255): only
// pixels that differ are written, so a run that changes nothing leaves its
// memory clean.
ChangedSpan levelsOverRun(uint32_t* out, const uint8_t* r, const uint8_t* g, const uint8_t* b,
                          int count);
