#include "platform/monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/wayland_outputs.h"

// RandR 1.5 monitors: what `xrandr --listmonitors` shows, so outputs and
// monitors defined with `xrandr --setmonitor` both count. One connection of
// our own, open from the first call to the end of the process, reads them and
// hears of their changes.
namespace {
constexpr int neededMajor = 1;
constexpr int neededMinor = 5;

struct Watch {
    Display* x11 = nullptr;
    bool tried = false;    // the connection is opened once; a failure is not retried
    bool monitors = false; // the server has RandR 1.5
};
Watch watch;

bool randrMonitorsAvailable(Display* x11) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(x11, &event, &error)) return false;
    if (!XRRQueryVersion(x11, &major, &minor)) return false;
    return major > neededMajor || (major == neededMajor && minor >= neededMinor);
}

// Outputs switched on or off and modes set tell through RandR's events; the
// monitors `xrandr --setmonitor` and `--delmonitor` make or remove tell only
// through the root window's ConfigureNotify, so both are heard.
void listenForChanges(Display* x11) {
    Window root = DefaultRootWindow(x11);
    XRRSelectInput(x11, root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XSelectInput(x11, root, StructureNotifyMask);
    XFlush(x11);
}

Display* watchConnection() {
    if (watch.tried) return watch.x11;
    watch.tried = true;
    watch.x11 = XOpenDisplay(nullptr);
    if (!watch.x11) return nullptr;
    watch.monitors = randrMonitorsAvailable(watch.x11);
    if (watch.monitors) listenForChanges(watch.x11);
    return watch.x11;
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

// XWayland names its monitors XWAYLAND0, XWAYLAND1, ... and places them where
// the compositor's outputs are: the output at the same place and size is the
// monitor's. A server that already names them after the outputs needs none.
void addOutputNames(std::vector<Monitor>& list) {
    std::vector<WaylandOutput> outputs = waylandOutputs();
    for (Monitor& m : list)
        for (const WaylandOutput& o : outputs)
            if (o.x == m.x && o.y == m.y && o.width == m.width && o.height == m.height &&
                o.name != m.name)
                m.outputName = o.name;
}
} // namespace

std::vector<Monitor> monitorList() {
    std::vector<Monitor> list;
    Display* x11 = watchConnection();
    if (!x11 || !watch.monitors) return list;
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(x11, DefaultRootWindow(x11), True, &count);
    for (int i = 0; infos && i < count; ++i)
        list.push_back(monitorFrom(x11, infos[i]));
    if (infos) XRRFreeMonitors(infos);
    addOutputNames(list);
    return list;
}

// Only the events selected above arrive on this connection: any of them counts.
bool monitorsChanged() {
    Display* x11 = watchConnection();
    if (!x11 || !watch.monitors) return false;
    bool changed = false;
    while (XPending(x11) > 0) {
        XEvent event;
        XNextEvent(x11, &event);
        changed = true;
    }
    return changed;
}
