#pragma once
#include <cstdint>
#include <vector>

// The X server's root window as it is shown now, as 0xFFRRGGBB pixels row by
// row: the rectangle at (x, y) of areaWidth x areaHeight root pixels, cut to the
// root window; an empty rectangle is the whole root window. False when no X
// server can be reached or read; pixels are then untouched.
bool x11CaptureDesktop(int x, int y, int areaWidth, int areaHeight, std::vector<uint32_t>& pixels,
                       int& width, int& height);
// The root window's size in pixels; false when no X server can be reached.
bool x11DesktopSize(int& width, int& height);
