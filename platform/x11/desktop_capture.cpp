#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "platform/x11/x11_capture.h"

namespace {

bool xRequestFailed = false;
int noteXError(Display*, XErrorEvent*) {
    xRequestFailed = true;
    return 0;
}

// True when the requests sent so far were all answered without an error.
bool requestsSucceeded(Display* display) {
    XSync(display, False);
    return !xRequestFailed;
}

char* const noSegment = reinterpret_cast<char*>(-1);

// The part of the root window that is read, in root pixels.
struct Area {
    int x, y, width, height;
};

bool attachAndGrab(Display* display, Window root, XImage* image, XShmSegmentInfo& shm,
                   const Area& area) {
    if (!XShmAttach(display, &shm) || !requestsSucceeded(display)) return false;
    bool grabbed =
        XShmGetImage(display, root, image, area.x, area.y, AllPlanes) && requestsSucceeded(display);
    XShmDetach(display, &shm);
    XSync(display, False);
    return grabbed;
}

// Shared memory spares the copy through the socket; a server that cannot
// attach the segment (a remote display) answers with an error, and the
// caller falls back to XGetImage. The segment is marked for removal at once
// and goes when the caller detaches it.
XImage* grabShared(Display* display, Window root, const XWindowAttributes& attributes,
                   XShmSegmentInfo& shm, const Area& area) {
    if (!XShmQueryExtension(display)) return nullptr;
    XImage* image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                    &shm, area.width, area.height);
    if (!image) return nullptr;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                       IPC_CREAT | 0600);
    shm.shmaddr = shm.shmid < 0 ? noSegment : static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    image->data = shm.shmaddr;
    bool grabbed = shm.shmaddr != noSegment && attachAndGrab(display, root, image, shm, area);
    if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
    if (grabbed) return image;
    if (shm.shmaddr != noSegment) shmdt(shm.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return nullptr;
}

int maskShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1))
        mask >>= 1, ++shift;
    return shift;
}

int channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    unsigned long value = (pixel & mask) >> maskShift(mask);
    unsigned long top = mask >> maskShift(mask);
    return static_cast<int>(value * 255 / top);
}

// Any true-colour layout, pixel by pixel; the common 32-bit xRGB one row by row.
void copyPixels(XImage* from, std::vector<uint32_t>& to) {
    const bool direct = from->bits_per_pixel == 32 && from->red_mask == 0xFF0000 &&
                        from->green_mask == 0xFF00 && from->blue_mask == 0xFF &&
                        from->byte_order == LSBFirst;
    for (int y = 0; y < from->height; ++y) {
        uint32_t* out = to.data() + static_cast<size_t>(y) * from->width;
        auto* in = reinterpret_cast<const uint32_t*>(from->data +
                                                     static_cast<size_t>(y) * from->bytes_per_line);
        for (int x = 0; x < from->width; ++x) {
            if (direct) {
                out[x] = in[x] | 0xFF000000u;
                continue;
            }
            unsigned long p = XGetPixel(from, x, y);
            out[x] = 0xFF000000u | channel(p, from->red_mask) << 16 |
                     channel(p, from->green_mask) << 8 | channel(p, from->blue_mask);
        }
    }
}

// An empty area is the whole root window; any other is cut to it.
bool areaOnRoot(const XWindowAttributes& root, Area& area) {
    if (area.width <= 0 || area.height <= 0) area = Area{0, 0, root.width, root.height};
    int right = std::min(area.x + area.width, root.width);
    int bottom = std::min(area.y + area.height, root.height);
    area.x = std::max(area.x, 0);
    area.y = std::max(area.y, 0);
    area.width = right - area.x;
    area.height = bottom - area.y;
    return area.width > 0 && area.height > 0;
}

bool captureFrom(Display* display, Area area, std::vector<uint32_t>& pixels, int& width,
                 int& height) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes)) return false;
    if (!areaOnRoot(attributes, area)) return false;
    XShmSegmentInfo shm{};
    XImage* grabbed = grabShared(display, root, attributes, shm, area);
    const bool shared = grabbed != nullptr;
    if (!shared) {
        xRequestFailed = false;
        grabbed =
            XGetImage(display, root, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    }
    if (!grabbed || !requestsSucceeded(display)) return false;
    width = grabbed->width;
    height = grabbed->height;
    pixels.resize(static_cast<size_t>(width) * height);
    copyPixels(grabbed, pixels);
    if (shared) {
        shmdt(shm.shmaddr);
        grabbed->data = nullptr;
    }
    XDestroyImage(grabbed);
    return true;
}

} // namespace

bool x11CaptureDesktop(int x, int y, int areaWidth, int areaHeight, std::vector<uint32_t>& pixels,
                       int& width, int& height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Xlib's own handler would end the process on a failed request.
    xRequestFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteXError);
    bool captured = captureFrom(display, Area{x, y, areaWidth, areaHeight}, pixels, width, height);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return captured;
}

bool x11DesktopSize(int& width, int& height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
    return true;
}
