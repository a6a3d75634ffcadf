#pragma once
// Back-ends only: the show's folders never include this header (tools/check-layers.sh).
#include <cstdint>
#include <vector>

// The desktop as the user sees it now, shared between the real platform's
// back-ends (the images facility makes the desktop snapshot of it). Not for
// the show. Pixels are 0xFFRRGGBB, row by row: the rectangle at (x, y) of
// areaWidth x areaHeight desktop pixels, cut to the desktop; an empty
// rectangle is the whole desktop.
// In a Wayland session (WAYLAND_DISPLAY set) the X server is XWayland, whose
// root window holds nothing of the Wayland desktop: the picture is asked of
// the desktop portal, which may take up to desktopPortalWaitMs. Where the
// portal is missing, refuses or stays silent, the picture is what the X server
// can read, and one line on standard error says why. False when nothing could
// be read; pixels are then untouched.
constexpr int desktopPortalWaitMs = 2000;
bool desktopCapturePixels(int x, int y, int areaWidth, int areaHeight,
                          std::vector<uint32_t>& pixels, int& width, int& height);
