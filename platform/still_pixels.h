#pragma once
// Back-ends only: the show's folders never include this header (tools/check-layers.sh).

// Shared between the real platform's back-ends: the pixels of a ready still
// (stills.h), which the presenter console draws. Main thread. 32 bits a pixel
// in the order blue, green, red, unused; unchanged until stillsRelease.
struct StillPixels {
    const unsigned char* bgr0 = nullptr;
    int width = 0, height = 0, stride = 0; // pixels, pixels, bytes a row
};
bool stillPixels(int still, StillPixels& out); // false while the still is not ready
