#pragma once
#include <cstdint>

// What the service manager is told of the show (ready, the hold shown, that
// it makes progress), and the watch over a player that stalls. Main thread.
// The manager restarts a show that stops telling it of progress.

constexpr int stallMs = 5000;        // no new frame this long while it should play: stalled
constexpr int stallRepeatMs = 60000; // a second stall this soon after the first: give up

void resetServiceWatch(); // start-up: nothing told yet, no stall seen

// Each pass of the intro and each tick of the start gap: the show runs on.
void serviceWatchIntroStep();
// Each main-loop tick, after the end check: ready once the main movie plays,
// the status when the hold or its state changed, progress while the movie's
// frame advances as it should play or it stands on a hold. A movie that
// should play and shows no new frame for stallMs is loaded again (the stalled
// player abandoned, not waited for) and goes on from the frame it reached,
// once; a second stall within stallRepeatMs ends the progress reports for good
// under a manager's watchdog, and the show (exit code 1) with none.
void serviceWatchStep();
// Milliseconds until the watch has a step to take: 0 while the movie should
// play (each tick looks for a stall), else the period of the manager's
// keep-alive while the show stands.
int serviceWatchDueIn();
