#pragma once
#include <string>
#include <vector>

#include "platform/monitors.h"

// Which monitor a show (or, later, any other window of ours) goes on.
// `wanted` is a monitor's name (its RandR name or, under XWayland, its Wayland
// output's name) or its index in the list, from 0; "" means
// the primary monitor, else the first. -1: no such monitor, or none at all.
int chooseMonitor(const std::vector<Monitor>& monitors, const std::string& wanted);
// One line of --list-screens: "0: NAME 1024x768+0+0 (primary)"; under XWayland
// "0: OUTPUT (NAME) 1024x768+0+0", the output's name first.
std::string monitorLine(int index, const Monitor& monitor);
