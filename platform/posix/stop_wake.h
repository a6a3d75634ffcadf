#pragma once

// Shared between the real platform's facilities only: the read end of the
// stop request's self-pipe, which becomes readable (and stays so, it is never
// drained) once a stop was requested, so every wait that watches it returns.
// -1 before processStart.
int processWakeDescriptor();
