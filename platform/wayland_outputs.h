#pragma once
// Back-ends only: the show's folders never include this header (tools/check-layers.sh).
#include <string>
#include <vector>

// The Wayland compositor's outputs, shared between the real platform's
// back-ends: under XWayland the monitors' RandR names (XWAYLAND0, ...) are
// not the ones the user sees in the display settings, so the monitor list
// adds these. Not for the show.
struct WaylandOutput {
    std::string name; // "eDP-1", "HDMI-A-1": the compositor's name of the output
    int x = 0, y = 0, width = 0, height = 0; // logical desktop pixels, as XWayland places it
};
// Read afresh at each call (one connection, two round trips). Empty when
// WAYLAND_DISPLAY is not set, the compositor cannot be reached or does not
// tell the outputs' names and places (xdg-output, version 2 and later).
std::vector<WaylandOutput> waylandOutputs();
