#include "platform/fltk/fltk_session.h"

#include "platform/posix/stop_wake.h"
#include "platform/x11/x11_errors.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <chrono>
#include <cstdlib>

namespace {
constexpr int mapWaitMs = 2000; // a window manager may take a moment to map a window

enum class Session { untried, open, missing };
Session session = Session::untried;

bool viewable(Window xid) {
    XWindowAttributes attributes{};
    return xid && XGetWindowAttributes(fl_display, xid, &attributes) &&
           attributes.map_state == IsViewable;
}
// Desktop windows here have a title bar, a close box and a sizing border but
// no minimise or maximise box: the window-manager hints (Motif) say so.
void withoutMinimiseAndMaximise(Window xid) {
    constexpr long functionsAndDecorations = (1L << 0) | (1L << 1);
    constexpr long resize = 1L << 1, move = 1L << 2, close = 1L << 5;
    constexpr long border = 1L << 1, resizeHandles = 1L << 2, title = 1L << 3, menu = 1L << 4;
    long hints[5] = {functionsAndDecorations, resize | move | close,
                     border | resizeHandles | title | menu, 0, 0};
    Atom property = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, property, property, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
}

// A window manager that follows the desktop conventions names itself on the
// root window.
bool windowManagerRunning() {
    Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(fl_display, DefaultRootWindow(fl_display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && count == 1;
}

// The window manager has let go of a withdrawn window once WM_STATE is gone
// or says Withdrawn (0).
bool released(Window xid) {
    Atom wmState = XInternAtom(fl_display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(fl_display, xid, wmState, 0, 1, False, wmState, &type, &format,
                                    &count, &after, &data);
    bool gone =
        status != Success || count == 0 || (format == 32 && *reinterpret_cast<long*>(data) == 0);
    if (data) XFree(data);
    return gone && !viewable(xid);
}

template <typename Condition> bool waitFor(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mapWaitMs);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        Fl::wait(0.01);
    }
    return condition();
}
// A stop request wakes every FLTK wait: the pipe stays readable, so each
// later wait returns at once and its loop sees the request.
void stopRequestWakes(FL_SOCKET, void*) {}

void watchStopRequests() {
    int wake = processWakeDescriptor();
    if (wake >= 0) Fl::add_fd(wake, FL_READ, stopRequestWakes);
}
} // namespace

// FLTK ends the process when it cannot open the display itself; asking X
// first turns a missing desktop into a plain "no window".
bool fltkSessionOpen() {
    if (session == Session::untried) {
        Display* display = XOpenDisplay(nullptr);
        session = display ? Session::open : Session::missing;
        if (display) {
            fl_open_display(display);
            x11ErrorsNonFatal(); // in place of FLTK's own, for the whole run
            Fl::visual(FL_DOUBLE | FL_INDEX);
            Fl::get_system_colors();
            watchStopRequests();
        }
    }
    return session == Session::open;
}

// Without a window manager nobody hands the keyboard to a new window, so the
// program does it: typing then works at once, also right after the
// full-screen display has gone.
void fltkSessionFocus(Fl_Window* w) {
    if (!waitFor([w] { return viewable(fl_xid(w)); })) return;
    Window xid = fl_xid(w);
    XRaiseWindow(fl_display, xid);
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    XSync(fl_display, False);
    Fl::flush();
}

// FLTK maps a window as it creates it, and window managers read the Motif
// hints only when they take a window on: so a managed window is handed back
// (withdrawn), given the hints, and mapped again. Without a window manager
// the hints mean nothing and the window stays as it is.
void fltkSessionDecorate(Fl_Window* w, int x, int y) {
    Window xid = fl_xid(w);
    if (!xid) return;
    withoutMinimiseAndMaximise(xid);
    if (!windowManagerRunning() || !waitFor([xid] { return viewable(xid); })) return;
    XWithdrawWindow(fl_display, xid, DefaultScreen(fl_display));
    XSync(fl_display, False);
    waitFor([xid] { return released(xid); });
    // Taken on again, the window lands where it now is: its corner goes back
    // to (x, y) first, or the frame would be added to it a second time.
    XMoveWindow(fl_display, xid, x, y);
    XMapWindow(fl_display, xid);
    XSync(fl_display, False);
}

bool fltkSessionDialogsFloat() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

void fltkSessionMarkDialog(Fl_Window* w) {
    Window xid = fl_xid(w);
    if (!xid) return;
    Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
}

// FLTK asks the window manager to keep the client area where it was put
// (static gravity) and pulls windows that stick out back onto the screen.
// Here (x, y) is the outer top-left corner, title bar included, wherever the
// window lands.
void fltkSessionPlace(Fl_Window* w, int x, int y) {
    Window xid = fl_xid(w);
    if (!xid) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    XGetWMNormalHints(fl_display, xid, hints, &supplied);
    hints->flags |= PWinGravity | USPosition;
    hints->win_gravity = NorthWestGravity;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(fl_display, xid, hints);
    XFree(hints);
    XMoveWindow(fl_display, xid, x, y);
}
