#include "platform/mpv/mpv_still_cover.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The still is scaled on the CPU, bilinearly, into an image of the window's
// size and put once into a pixmap that becomes the window's background.
namespace {
constexpr int fractionBits = 8; // fixed-point weights of the bilinear scale
constexpr int one = 1 << fractionBits;

struct Fit {
    int x, y, width, height; // the scaled still within the window
};

// The largest rectangle of the still's shape inside the window, centred.
Fit fitInside(int windowWidth, int windowHeight, int stillWidth, int stillHeight) {
    Fit f{0, 0, windowWidth, windowHeight};
    if (int64_t(windowWidth) * stillHeight > int64_t(windowHeight) * stillWidth)
        f.width = int(int64_t(windowHeight) * stillWidth / stillHeight);
    else
        f.height = int(int64_t(windowWidth) * stillHeight / stillWidth);
    f.x = (windowWidth - f.width) / 2;
    f.y = (windowHeight - f.height) / 2;
    return f;
}

// Source position (fixed point) of the centre of target pixel i, clamped.
int sourceAt(int i, int targetSize, int sourceSize) {
    int64_t at = ((2 * int64_t(i) + 1) * sourceSize * one) / (2 * int64_t(targetSize)) - one / 2;
    return int(std::clamp<int64_t>(at, 0, int64_t(sourceSize - 1) * one));
}

uint32_t blend(uint32_t a, uint32_t b, int weightB) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = int((a >> shift) & 0xff), cb = int((b >> shift) & 0xff);
        out |= uint32_t((ca * (one - weightB) + cb * weightB) >> fractionBits) << shift;
    }
    return out;
}

uint32_t pixelAt(const StillPixels& s, int x, int y) {
    uint32_t value;
    std::memcpy(&value, s.bgr0 + size_t(y) * s.stride + size_t(x) * 4, 4);
    return value;
}

// One target row of the fit from the still, bilinear.
void scaleRow(const StillPixels& s, const Fit& f, int row, uint32_t* out) {
    int sy = sourceAt(row, f.height, s.height);
    int y0 = sy >> fractionBits, y1 = std::min(y0 + 1, s.height - 1);
    int wy = sy & (one - 1);
    for (int i = 0; i < f.width; ++i) {
        int sx = sourceAt(i, f.width, s.width);
        int x0 = sx >> fractionBits, x1 = std::min(x0 + 1, s.width - 1);
        int wx = sx & (one - 1);
        uint32_t top = blend(pixelAt(s, x0, y0), pixelAt(s, x1, y0), wx);
        uint32_t bottom = blend(pixelAt(s, x0, y1), pixelAt(s, x1, y1), wx);
        out[i] = blend(top, bottom, wy);
    }
}

// The window's picture, 32 bits a pixel (blue, green, red, unused as the
// still's), black around the fit; null when no memory.
uint32_t* scaledPicture(int width, int height, const StillPixels& s) {
    auto* pixels = static_cast<uint32_t*>(std::calloc(size_t(width) * height, 4));
    if (!pixels) return nullptr;
    Fit f = fitInside(width, height, s.width, s.height);
    for (int row = 0; row < f.height; ++row)
        scaleRow(s, f, row, pixels + size_t(f.y + row) * width + f.x);
    return pixels;
}

// The server's 24-bit true-colour visual takes the still's byte order as it is.
bool visualTakesStill(_XDisplay* x11) {
    Visual* visual = DefaultVisual(x11, DefaultScreen(x11));
    return DefaultDepth(x11, DefaultScreen(x11)) == 24 && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

unsigned long pixmapOf(_XDisplay* x11, unsigned long window, int width, int height,
                       uint32_t* pixels) {
    int screen = DefaultScreen(x11);
    XImage* image = XCreateImage(x11, DefaultVisual(x11, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), unsigned(width), unsigned(height),
                                 32, width * 4);
    if (!image) {
        std::free(pixels);
        return 0;
    }
    image->byte_order = LSBFirst; // the still's bytes: blue first
    Pixmap pixmap = XCreatePixmap(x11, window, unsigned(width), unsigned(height), 24);
    GC gc = XCreateGC(x11, pixmap, 0, nullptr);
    XPutImage(x11, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(x11, gc);
    XDestroyImage(image); // frees the pixels too
    return pixmap;
}
} // namespace

unsigned long stillCoverOpen(_XDisplay* x11, unsigned long parent, int x, int y, int width,
                             int height, const StillPixels& still) {
    if (!x11 || !parent || width <= 0 || height <= 0 || !still.bgr0 || !visualTakesStill(x11))
        return 0;
    uint32_t* pixels = scaledPicture(width, height, still);
    if (!pixels) return 0;
    unsigned long black = BlackPixel(x11, DefaultScreen(x11));
    // No input is selected on it: keys and clicks pass up to the display's window.
    Window window =
        XCreateSimpleWindow(x11, parent, x, y, unsigned(width), unsigned(height), 0, black, black);
    unsigned long pixmap = pixmapOf(x11, window, width, height, pixels);
    if (!pixmap) {
        XDestroyWindow(x11, window);
        return 0;
    }
    XSetWindowBackgroundPixmap(x11, window, pixmap);
    XFreePixmap(x11, pixmap); // the window keeps it as long as it needs it
    XMapRaised(x11, window);
    XSync(x11, False); // on the screen when the call returns
    return window;
}

void stillCoverClose(_XDisplay* x11, unsigned long window) {
    if (!x11 || !window) return;
    XDestroyWindow(x11, window);
    XFlush(x11);
}
