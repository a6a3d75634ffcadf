#pragma once
#include <vector>

// Shared between the real platform's back-ends: a ready still (still_pixels.h)
// as a PNG file's bytes, scaled down to at most maxWidth pixels wide (the
// shape kept). Main thread. false while the still is not ready or when it
// cannot be encoded; png is then empty.
bool stillPng(int still, int maxWidth, std::vector<unsigned char>& png);
