#pragma once

// The pace of the show's loops. Main thread only.
// Waits until input arrives for the display, a movie player has news (a new
// frame, a seek that landed, its end), a stop is requested, or maxMicroseconds
// have passed; returns at once when any of these is already waiting.
void loopWait(int maxMicroseconds);
