#pragma once

#include <algorithm>

// An exact seek shows the first frame whose time is no more than the player's
// tolerance (5 ms) before the target: at rates above 200 frames a second that is
// the frame before the one aimed at when the target is its start time. A target
// in the last millisecond of that tolerance past the frame's start lands on it
// at any rate. Seconds on the player's clock; frame counted from the movie's
// first frame at firstPts.
inline double mpvExactSeekSeconds(double firstPts, double fps, double frame) {
    constexpr double seekToleranceSeconds = 0.005;
    constexpr double toleranceMarginSeconds = 0.001;
    double frameSeconds = 1 / fps;
    double margin = std::min(toleranceMarginSeconds, frameSeconds / 2);
    return firstPts + frame * frameSeconds + seekToleranceSeconds - margin;
}
