#pragma once

// Clock. Any thread.
int clockNow();          // ShowClock: milliseconds since system start, as a signed 32-bit number (wraps)
void clockSleep(int ms); // blocks the calling thread; ms <= 0 returns at once
