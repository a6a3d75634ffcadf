#pragma once

// What the two builds do differently with a running show: the kiosk build's
// unattended advance and restart, and the finale paths of both builds.

// The end frame and the frame from which Escape plays the finale first are
// the talk's (talk/talk.h: endFrame, finaleFromFrame).
constexpr int finaleDurationMs = 10100; // passed to runExplosion

// Once per tick between the key step and the controller: moves targetHold on
// when the wait after a hold has run out (kiosk: every hold; presenter: a hold
// with a wait of its own, whose wait a move of the speaker's ends first).
void advanceTick();
// Milliseconds until advanceTick has a step to take: until the wait after a
// hold has passed, 0 once due, -1 while no wait runs.
int advanceDueIn();
// Once per tick, after the soundtrack step: past the talk's endFrame the kiosk build stops every
// sound and restarts; the presenter build runs the finale and ends.
void endCheck();
// Kiosk build: back to the start of the main movie with normal music; a
// playing movie moves there as it plays, with no stop between.
void restartShow();
// Escape at or past the talk's finaleFromFrame: this build's finale, then endShow.
[[noreturn]] void escapeWithFinale();
