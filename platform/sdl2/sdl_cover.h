#pragma once
#include <vector>

// Which parts of a band's draws can still be seen once the band is drawn: a
// draw that copies every pixel of its rectangle (alpha 255, no transparent
// pixel) hides whatever earlier draws put there, so those pixels are neither
// read nor blended. Running the parts in the order returned gives every
// pixel exactly the channels that running every draw in full would. Real
// platform only.

struct CoverDraw {
    int left, top, right, bottom; // the picture's pixels it covers; not empty
    bool covers;                  // copies every pixel of its rectangle
};

// A run of rows of one draw, from column left to right (exclusive).
struct CoverPart {
    int draw; // index into the band's draws
    int left, top, right, bottom;
};

// The visible parts of draws (in drawing order) within rows [top, bottom),
// in an order that keeps the drawing order for every pixel.
void coverVisibleParts(const std::vector<CoverDraw>& draws, int top, int bottom,
                       std::vector<CoverPart>& parts);
