#include "platform/x11/x11_errors.h"

#include "platform/posix/stop_wake.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {
// A late request on a window that has gone (BadWindow from a focus call, a
// player drawing into a closed display) must not end the program and lose
// what the audience typed.
int reportXError(Display* display, XErrorEvent* error) {
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error ignored: %s (request %d)\n", text, int(error->request_code));
    return 0;
}

// Xlib ends the process when this returns, so it never does.
int connectionLost(Display*) {
    processDisplayLost();
}
} // namespace

void x11ErrorsNonFatal() {
    XSetErrorHandler(reportXError);
    XSetIOErrorHandler(connectionLost);
}
