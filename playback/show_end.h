#pragma once

// What the two builds do differently with a running show: the kiosk build's
// unattended advance and restart, and the finale paths of both builds.

constexpr int endFrame = 3394;          // the end check fires when currentFrame > endFrame
constexpr int escapeFinaleFrame = 2610; // Escape from here on plays the finale first
constexpr int finaleDurationMs = 10100; // passed to runExplosion

// Kiosk build, once per tick between the key step and the controller: moves
// targetHold on when the wait after a hold has run out.
void advanceTick();
// Last stage of holdControllerStep: past endFrame the kiosk build stops every
// sound and restarts; the presenter build runs the finale and ends.
void endCheck();
// Kiosk build: back to the start of the main movie with normal music.
void restartShow();
// Escape at or past escapeFinaleFrame: this build's finale, then endShow.
[[noreturn]] void escapeWithFinale();
