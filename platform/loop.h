#pragma once
#include <cstdint>

// The pace of the show's loops. Main thread only.
// Called first in every tick of the main loop and every pass of the intro's:
// back-ends that tell one tick from the next (the movie player's exact hold)
// count these calls.
void loopTickBegan();
uint32_t loopTicksBegun(); // loopTickBegan calls so far, modulo 2^32 (hours when unpaced)
// Waits until input arrives for the display, a movie player has news (a new
// frame, a seek that landed, its end), a stop is requested, or maxMicroseconds
// have passed; returns at once when any of these is already waiting.
void loopWait(int maxMicroseconds);
