#pragma once

#include "platform/still_pixels.h"

struct _XDisplay;

// A still over a movie's window: a child window of the display at the movie
// window's rectangle (window pixels), raised above it, whose background holds
// the still scaled to fit at its own shape and centred, black around, as the
// player fits the movie's picture into its window. The server draws it again
// by itself whenever it is uncovered. Main thread. 0: no window could be made.
unsigned long stillCoverOpen(_XDisplay* x11, unsigned long parent, int x, int y, int width,
                             int height, const StillPixels& still);
void stillCoverClose(_XDisplay* x11, unsigned long window); // 0: nothing
