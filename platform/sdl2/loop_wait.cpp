#include "platform/loop.h"

#include "platform/posix/stop_wake.h"
#include "platform/posix/wake.h"
#include "platform/sdl2/sdl_display.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <ctime>

namespace {
// Events already read off the connection (into Xlib's queue or SDL's) do not
// make the connection readable again: they are looked at first.
bool inputWaiting(_XDisplay* x11) {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    return x11 && XEventsQueued(x11, QueuedAlready) > 0;
}
} // namespace

void loopWait(int maxMicroseconds) {
    if (maxMicroseconds <= 0) return;
    _XDisplay* x11 = nativeDisplayX11();
    if (inputWaiting(x11)) return;
    pollfd watched[3] = {{wakeDescriptor(), POLLIN, 0},
                         {processWakeDescriptor(), POLLIN, 0},
                         {x11 ? ConnectionNumber(x11) : -1, POLLIN, 0}};
    timespec limit{maxMicroseconds / 1000000, long(maxMicroseconds % 1000000) * 1000};
    if (ppoll(watched, 3, &limit, nullptr) > 0 && (watched[0].revents & POLLIN)) wakeTake();
}
