#pragma once

// Once per tick, last in the main loop: the hold step (runs or pauses the main
// movie against the frame of hold targetHold and sets currentFrame), then the
// soundtrack step, then the end check.
void holdControllerStep();

constexpr int advanceWaitMs = 3500; // kiosk: unattended wait after a hold is reached
