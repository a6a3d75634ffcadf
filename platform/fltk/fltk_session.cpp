#include "platform/fltk/fltk_session.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <chrono>

namespace {
constexpr int mapWaitMs = 2000; // a window manager may take a moment to map a window

enum class Session { untried, open, missing };
Session session = Session::untried;

bool viewable(Window xid) {
    XWindowAttributes attributes{};
    return xid && XGetWindowAttributes(fl_display, xid, &attributes) &&
           attributes.map_state == IsViewable;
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
            Fl::visual(FL_DOUBLE | FL_INDEX);
            Fl::get_system_colors();
        }
    }
    return session == Session::open;
}

// Without a window manager nobody hands the keyboard to a new window, so the
// program does it: typing then works at once, also right after the
// full-screen display has gone.
void fltkSessionFocus(Fl_Window* w) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mapWaitMs);
    while (!viewable(fl_xid(w)) && std::chrono::steady_clock::now() < deadline) {
        Fl::wait(0.01);
    }
    Window xid = fl_xid(w);
    if (!viewable(xid)) return;
    XRaiseWindow(fl_display, xid);
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    XSync(fl_display, False);
    Fl::flush();
}
