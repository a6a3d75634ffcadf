#include "venue/show_monitor.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/images.h"
#include "platform/monitors.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/picture_shape.h"
#include "show/screens.h"

ShowMonitor showMonitor;

namespace {
bool covers(const Monitor& m) {
    return m.x == showMonitor.x && m.y == showMonitor.y && m.width == showMonitor.width &&
           m.height == showMonitor.height;
}

void coverArea(const Monitor& m) {
    showMonitor.x = m.x;
    showMonitor.y = m.y;
    showMonitor.width = m.width;
    showMonitor.height = m.height;
}

// The chosen monitor, or while it is gone the primary, else the first; -1: none at all.
int monitorToCover(const std::vector<Monitor>& monitors) {
    int chosen = chooseMonitor(monitors, showMonitor.wanted);
    return chosen >= 0 ? chosen : chooseMonitor(monitors, "");
}
} // namespace

void chooseShowMonitor() {
    showMonitor = ShowMonitor{};
    std::vector<Monitor> monitors = monitorList();
    int chosen = chooseMonitor(monitors, options.screen);
    if (chosen < 0) {
        imageCaptureDesktop(desktopImage);
        return;
    }
    const Monitor& m = monitors[chosen];
    showMonitor.following = 1;
    // Under XWayland an output made again may get another XWAYLAND name; its
    // Wayland name stays, so that is the one followed.
    showMonitor.wanted = m.outputName.empty() ? m.name : m.outputName;
    showMonitor.checkAt = clockDeadline(monitorCheckMs);
    coverArea(m);
    displaySetArea(m.x, m.y, m.width, m.height);
    imageCaptureDesktopArea(desktopImage, m.x, m.y, m.width, m.height);
}

// The monitors are read only after a change, so a tick without one costs a
// clock comparison. The desktop snapshot stays the one of start-up: the finale
// scales it to the display whatever monitor the show is on.
void followShowMonitor() {
    if (showMonitor.following == 0 || !clockReached(showMonitor.checkAt)) return;
    showMonitor.checkAt = clockDeadline(monitorCheckMs);
    if (!monitorsChanged()) return;
    std::vector<Monitor> monitors = monitorList();
    int chosen = monitorToCover(monitors);
    if (chosen < 0 || covers(monitors[chosen])) return; // none left: it stays where it is
    const Monitor& m = monitors[chosen];
    coverArea(m);
    displayMoveArea(m.x, m.y, m.width, m.height);
    placeShowPictureOn(m.width, m.height);
}

int showMonitorDueIn() {
    if (showMonitor.following == 0) return -1;
    int32_t left = clockSince(showMonitor.checkAt, clockNow());
    return left > 0 ? left : 0;
}
