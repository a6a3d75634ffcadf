#pragma once

// Shared with the console: the pixels of a ready still, 32 bits a pixel in
// the order blue, green, red, unused. Main thread. They stay unchanged until
// stillsRelease. False while the still is not ready.
struct StillPixels {
    const unsigned char* bgr0 = nullptr;
    int width = 0, height = 0, stride = 0; // pixels, pixels, bytes a row
};
bool mpvStillPixels(int still, StillPixels& out);
