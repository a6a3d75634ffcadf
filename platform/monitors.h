#pragma once
#include <string>
#include <vector>

// Monitors of the desktop. Main thread only. monitorList reads them afresh at each call.
struct Monitor {
    std::string name; // as `xrandr --listmonitors` names it
    int x = 0, y = 0; // top-left corner on the desktop, pixels
    int width = 0, height = 0;
    bool primary = false;
    std::string outputName = ""; // under XWayland the Wayland output's own name ("eDP-1"); else ""
};
// Real outputs and monitors defined with `xrandr --setmonitor` alike (RandR 1.5),
// in the server's order. Empty when no desktop or no RandR 1.5 can be had.
std::vector<Monitor> monitorList();
// True once after the monitors may have changed since the last call (an output
// switched off or on, a cable replugged, `xrandr --setmonitor` or `--delmonitor`):
// then monitorList tells what they are now. The watch starts at the first call
// of either; no desktop: always false. Cheap: no round trip to the server.
bool monitorsChanged();
