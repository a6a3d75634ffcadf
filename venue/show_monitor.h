#pragma once
#include <cstdint>
#include <string>

// The monitor the show covers. Main thread only. Set by chooseShowMonitor at
// start-up (which resets it), then written by followShowMonitor alone.
struct ShowMonitor {
    int32_t following = 0; // 1: a monitor was chosen at start-up and is followed
    // The name of the monitor chosen at start-up, by name, index or default,
    // looked for when the monitors change: an index would name another monitor
    // once one is removed, and a monitor made again comes last in the list.
    std::string wanted;
    int32_t checkAt = 0;                         // ShowClock: the next look at the monitors
    int32_t x = 0, y = 0, width = 0, height = 0; // desktop pixels the display covers
};
extern ShowMonitor showMonitor;

// At start-up, before the display opens: the display's area is the chosen
// monitor (--screen, or the primary, else the first) and the finale's desktop
// is that monitor's part. Without monitors (no RandR) the display covers the
// first screen, the desktop snapshot is the whole desktop, and nothing moves later.
void chooseShowMonitor();

// A step of the intro and main loops. Looks at most every monitorCheckMs for a
// change of the monitors: while the chosen monitor is gone the display covers
// the primary one (else the first); when it comes back the display returns to
// it. The movies, holds and music go on as they are.
void followShowMonitor();

constexpr int monitorCheckMs = 250;
// Milliseconds until followShowMonitor looks at the monitors again; -1 when
// it follows none.
int showMonitorDueIn();
