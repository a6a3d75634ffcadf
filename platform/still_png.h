#pragma once
// Back-ends only: the show's folders never include this header (tools/check-layers.sh).
#include <vector>

#include "platform/still_pixels.h"

// Shared between the real platform's back-ends: a still's pixels
// (still_pixels.h, or a copy of them) as a PNG file's bytes, scaled down to at
// most maxWidth pixels wide (the shape kept). Any thread: it reads only the
// pixels given. false when they cannot be encoded; png is then empty.
bool stillPng(const StillPixels& pixels, int maxWidth, std::vector<unsigned char>& png);
