#pragma once
#include <cstdint>
#include <vector>

// The X server's root window as it is shown now, as 0xFFRRGGBB pixels row by
// row. False when no X server can be reached or read; pixels are then untouched.
bool x11CaptureDesktop(std::vector<uint32_t>& pixels, int& width, int& height);
