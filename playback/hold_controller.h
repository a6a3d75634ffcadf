#pragma once

// Once per tick, after the keys and the kiosk advance: runs or pauses the main
// movie against the frame of hold targetHold and sets currentFrame.
void holdStep();

constexpr int advanceWaitMs = 3500; // kiosk: unattended wait after a hold is reached
