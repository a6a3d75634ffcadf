#include "platform/desktop_capture.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/picture_file.h"
#include "platform/systemd/portal_screenshot.h"
#include "platform/x11/x11_capture.h"

// The portal's picture covers the whole desktop in the compositor's own
// pixels, which are the X server's desktop pixels times the outputs' scale:
// the rectangle asked for in desktop pixels is scaled by the picture's width
// over the X desktop's width before it is cut, and keeps the picture's finer
// pixels (the finale scales it to its own size in any case).
// The snapshot waits for the portal's answer (at most desktopPortalWaitMs)
// because the portal takes its picture when it gets round to the call: asked
// on a thread while the show goes on, it would picture the launcher or the
// show's own display, which open next.
namespace {
struct Rect {
    int x, y, width, height;
};

bool waylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

Rect scaledArea(Rect area, int pictureWidth, int pictureHeight) {
    int desktopWidth = 0, desktopHeight = 0;
    if (!x11DesktopSize(desktopWidth, desktopHeight) || desktopWidth <= 0) {
        desktopWidth = pictureWidth;
        desktopHeight = pictureHeight;
    }
    if (area.width <= 0 || area.height <= 0) area = Rect{0, 0, desktopWidth, desktopHeight};
    double scale = double(pictureWidth) / desktopWidth;
    return Rect{int(area.x * scale + 0.5), int(area.y * scale + 0.5), int(area.width * scale + 0.5),
                int(area.height * scale + 0.5)};
}

bool cutArea(const std::vector<uint32_t>& picture, int pictureWidth, int pictureHeight, Rect area,
             std::vector<uint32_t>& pixels, int& width, int& height) {
    int right = std::min(area.x + area.width, pictureWidth);
    int bottom = std::min(area.y + area.height, pictureHeight);
    area.x = std::max(area.x, 0);
    area.y = std::max(area.y, 0);
    if (right <= area.x || bottom <= area.y) return false;
    width = right - area.x;
    height = bottom - area.y;
    pixels.resize(size_t(width) * height);
    for (int row = 0; row < height; ++row) {
        auto from = picture.begin() + std::ptrdiff_t(area.y + row) * pictureWidth + area.x;
        std::copy(from, from + width, pixels.begin() + std::ptrdiff_t(row) * width);
    }
    return true;
}

// The file is left where the portal put it: some portals write into the
// user's own pictures folder, others a fixed name that is not ours alone.
bool portalCapture(Rect area, std::vector<uint32_t>& pixels, int& width, int& height,
                   std::string& why) {
    std::string path;
    if (!portalScreenshot(desktopPortalWaitMs, path, why)) return false;
    std::vector<uint32_t> picture;
    int pictureWidth = 0, pictureHeight = 0;
    if (!pictureFileRead(path, picture, pictureWidth, pictureHeight, why)) return false;
    Rect scaled = scaledArea(area, pictureWidth, pictureHeight);
    if (cutArea(picture, pictureWidth, pictureHeight, scaled, pixels, width, height)) return true;
    why = "the desktop portal's picture (" + std::to_string(pictureWidth) + "x" +
          std::to_string(pictureHeight) + ") does not hold the show's monitor";
    return false;
}
} // namespace

bool desktopCapturePixels(int x, int y, int areaWidth, int areaHeight,
                          std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!waylandSession())
        return x11CaptureDesktop(x, y, areaWidth, areaHeight, pixels, width, height);
    std::string why;
    Rect area{x, y, areaWidth, areaHeight};
    if (portalCapture(area, pixels, width, height, why)) return true;
    std::fprintf(stderr, "desktop snapshot: read from the X server instead: %s\n", why.c_str());
    return x11CaptureDesktop(x, y, areaWidth, areaHeight, pixels, width, height);
}
