#pragma once

// The pace of the show's loops. Main thread only.
// Called first in every tick of the main loop and every pass of the intro's:
// back-ends that tell one tick from the next (the movie player's exact hold)
// count these calls.
void loopTickBegan();
int loopTicksBegun(); // loopTickBegan calls so far
// Waits until input arrives for the display, a movie player has news (a new
// frame, a seek that landed, its end), a stop is requested, or maxMicroseconds
// have passed; returns at once when any of these is already waiting.
void loopWait(int maxMicroseconds);
