/*
 * Shows 32-bit pixels in an X11 window through an image whose memory this process and the X server
 * both map, so pixels need not travel over the connection. One picture at a time lives in shm, and
 * opening another closes it first. Writing copies a rectangle into the shared memory; a put then
 * has the server draw from there. Until an open succeeds, writes and puts do nothing.
 */
#include "platform/sdl2/sdl_shm.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>

namespace {
struct ShmPicture {
    Display* x11 = nullptr; // null: not open
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    int width = 0, height = 0;
};
ShmPicture shm;
bool attachFailed = false;

// A server that cannot attach the segment (another host, no access) answers
// with an X error; it is caught here rather than ending the process.
int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// Pixels are written as ARGB8888 in host order: the window must take exactly that.
bool samePixelFormat(const XWindowAttributes& a, const XImage* image) {
    return a.visual && a.visual->red_mask == 0xFF0000 && a.visual->green_mask == 0xFF00 &&
           a.visual->blue_mask == 0xFF && image->bits_per_pixel == 32 &&
           image->byte_order == LSBFirst && std::endian::native == std::endian::little;
}

bool attachSegment(Display* x11, XImage* image) {
    shm.segment.shmid =
        shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (shm.segment.shmid < 0) return false;
    void* at = shmat(shm.segment.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(shm.segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    shm.segment.shmaddr = image->data = static_cast<char*>(at);
    shm.segment.readOnly = False;
    attachFailed = false;
    // Errors from earlier requests arrive here, under the previous handler, and so are not
    // mistaken for a failed attach.
    XSync(x11, False);
    auto previous = XSetErrorHandler(noteAttachError);
    bool attached = XShmAttach(x11, &shm.segment);
    // XShmAttach only queues its request; a refusal comes back during this round trip, so the
    // handler must still be installed.
    XSync(x11, False);
    XSetErrorHandler(previous);
    shmctl(shm.segment.shmid, IPC_RMID, nullptr); // freed once both sides detach
    if (attached && !attachFailed) return true;
    shmdt(at);
    image->data = nullptr;
    return false;
}
} // namespace

bool shmPictureOpen(_XDisplay* x11, unsigned long window, int width, int height) {
    shmPictureClose();
    XWindowAttributes a{};
    if (!x11 || !window || !XShmQueryExtension(x11) || !XGetWindowAttributes(x11, window, &a))
        return false;
    // The image keeps this pointer to shm.segment, which XShmPutImage reads later, so the
    // segment's details must stay at this address.
    XImage* image =
        XShmCreateImage(x11, a.visual, a.depth, ZPixmap, nullptr, &shm.segment, width, height);
    if (!image) return false;
    if (!samePixelFormat(a, image) || !attachSegment(x11, image)) {
        XDestroyImage(image);
        shm = ShmPicture{};
        return false;
    }
    // A non-null x11 marks the picture as open, so it is set only once the attach has succeeded.
    shm.x11 = x11;
    shm.window = window;
    shm.gc = XCreateGC(x11, window, 0, nullptr);
    shm.image = image;
    shm.width = width;
    shm.height = height;
    return true;
}

void shmPictureClose() {
    if (!shm.x11) return;
    XShmDetach(shm.x11, &shm.segment);
    XSync(shm.x11, False);
    shmdt(shm.segment.shmaddr);
    shm.image->data = nullptr; // the segment is not XDestroyImage's to free
    XDestroyImage(shm.image);
    XFreeGC(shm.x11, shm.gc);
    shm = ShmPicture{};
}

bool shmPictureReady() {
    return shm.x11 != nullptr;
}

void shmPictureWrite(const uint32_t* pixels, SDL_Rect part) {
    if (!shm.x11) return;
    const SDL_Rect all{0, 0, shm.width, shm.height};
    // Clips to the picture: x -10 with width 50 becomes x 0 with width 40.
    if (!SDL_IntersectRect(&part, &all, &part)) return;
    for (int y = part.y; y < part.y + part.h; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(shm.image->data + size_t(y) * shm.image->bytes_per_line);
        // Source rows are packed at the picture's width, while image rows follow bytes_per_line.
        // At width 100, x 5 in row 2 is source pixel 205.
        std::copy_n(pixels + size_t(y) * shm.width + part.x, part.w, row + part.x);
    }
}

// x and y place the picture's origin in the window: with x 100, a part at 30 lands at 130.
void shmPicturePut(int x, int y, SDL_Rect part) {
    if (!shm.x11 || part.w <= 0 || part.h <= 0) return;
    XShmPutImage(shm.x11, shm.window, shm.gc, shm.image, part.x, part.y, x + part.x, y + part.y,
                 unsigned(part.w), unsigned(part.h), False);
    // Waits until the server has handled the put, so that the next write cannot change pixels it
    // is still reading.
    XSync(shm.x11, False);
}
