#pragma once

// Shared between the real platform's facilities only: the read end of the
// stop request's self-pipe, which becomes readable (and stays so, it is never
// drained) once a stop was requested, so every wait that watches it returns.
// -1 before processStart.
int processWakeDescriptor();

// The connection to the X server is gone (the X error handler, on whatever
// thread met it). Tells it in one line, once, and raises the stop request
// (process.h). On the main thread the end of processOnDisplayLost runs at
// once. Another thread (a player's, SDL's) gives the main thread a second to
// end the show, then runs that end itself unless the main thread has begun
// it; it never returns to Xlib, whose default would call exit() on it.
[[noreturn]] void processDisplayLost();
