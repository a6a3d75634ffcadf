#include "platform/monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// RandR 1.5 monitors: what `xrandr --listmonitors` shows, so outputs and
// monitors defined with `xrandr --setmonitor` both count.
namespace {
constexpr int neededMajor = 1;
constexpr int neededMinor = 5;

bool randrMonitorsAvailable(Display* x11) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(x11, &event, &error)) return false;
    if (!XRRQueryVersion(x11, &major, &minor)) return false;
    return major > neededMajor || (major == neededMajor && minor >= neededMinor);
}

Monitor monitorFrom(Display* x11, const XRRMonitorInfo& info) {
    Monitor m;
    char* name = info.name ? XGetAtomName(x11, info.name) : nullptr;
    if (name) {
        m.name = name;
        XFree(name);
    }
    m.x = info.x;
    m.y = info.y;
    m.width = info.width;
    m.height = info.height;
    m.primary = info.primary != 0;
    return m;
}
} // namespace

std::vector<Monitor> monitorList() {
    std::vector<Monitor> list;
    Display* x11 = XOpenDisplay(nullptr);
    if (!x11) return list;
    if (randrMonitorsAvailable(x11)) {
        int count = 0;
        XRRMonitorInfo* infos = XRRGetMonitors(x11, DefaultRootWindow(x11), True, &count);
        for (int i = 0; infos && i < count; ++i)
            list.push_back(monitorFrom(x11, infos[i]));
        if (infos) XRRFreeMonitors(infos);
    }
    XCloseDisplay(x11);
    return list;
}
