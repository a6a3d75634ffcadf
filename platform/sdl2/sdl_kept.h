#pragma once
#include <cstdint>

// The display's picture as the 3D sprite passes keep it: each 8.8 channel as
// its rounded level, in the ARGB8888 pixels on screen, and its fraction (see
// sdl_blend.h). Fractions are kept per group of pixels of a row and only where
// a blend left one, so a copy moves the 4 bytes a pixel on screen and nothing
// else. Blends run on a widened rectangle of 8.8 planes. Real platform only.

struct KeptChange {
    int left, top, right, bottom; // empty when right <= left
};

// The pixels to fill with the display's picture, width per row, all channels
// whole levels; a widened rectangle will hold up to rows rows.
uint32_t* keptStart(int width, int height, int rows);
const uint32_t* keptPixels(); // as on screen
// count pixels of whole levels (alpha 255) to row y from column left, on screen.
void keptCopyRow(int y, int left, const uint8_t* r, const uint8_t* g, const uint8_t* b, int count);
// The same from count ARGB8888 pixels of alpha 255 (a sprite's packed copy).
void keptCopyPixels(int y, int left, const uint32_t* argb, int count);
// Columns [left, right) of rows [top, bottom) to 8.8 planes (none when left >= right);
// the pixels on screen stay as they are until keptNarrow.
void keptWiden(int left, int top, int right, int bottom);
uint16_t* keptWidenedAt(int plane, int x, int y); // plane 0 red, 1 green, 2 blue
void keptNarrow();                                // the widened rectangle back on screen
// The rectangle of the pixels on screen that changed since the last call; a
// pixel that changed and changed back between two calls may count.
KeptChange keptTakeChange();
