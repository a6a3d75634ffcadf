#pragma once
#include <cstdint>

// Diagnostics overlay: four lines in the top-left corner of the display while
// overlayVisible is exactly 1, with the main loop's rate in ticks per second.

// Counts drawn overlays; one instance for the run, never reset.
struct FrameRateCounter {
    int32_t frameCount = 0;   // countFrame calls since the current window began
    int32_t windowStart = 0;  // ShowClock ms at which the current window began
    int32_t lastRate = 0;     // frameCount when the last window closed
    int32_t windowOpened = 0; // 1 once the first call has begun a window
};
extern FrameRateCounter frameRateCounter;

void drawOverlay();   // once per tick, right after the key step
int countFrame();     // once per drawn overlay; returns lastRate
void toggleOverlay(); // F1: 0 becomes 1, anything else 0 (and the shown lines are removed)
// Milliseconds until the overlay has a step to take: 0 while shown (its rate
// counts ticks), -1 while hidden.
int overlayDueIn();
