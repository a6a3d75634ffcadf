#pragma once

// Once per tick, after the keys and the advance: runs or pauses the main movie
// against the frame of hold targetHold and sets currentFrame. At a hold with a
// loop the player repeats the loop's stretch and currentFrame stays on the
// hold's frame.
void holdStep();

constexpr int advanceWaitMs = 3500; // kiosk: unattended wait after a hold without a wait of its own
// Milliseconds until the hold step has a step to take: 0 while the movie
// should run towards the active hold (or has not started), -1 while it stands
// on the hold or no hold is active; at a loop hold, until the player's wrap
// is due (movieLoopDueIn). Keys, remote commands and the kiosk
// advance change the hold, and the loop's wait wakes for them.
int holdStepDueIn();
