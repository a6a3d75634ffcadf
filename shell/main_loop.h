#pragma once

// The intro phase: plays until the intro has been seen playing and has
// stopped, or until Escape is released (which only skips the intro). A stop
// request from outside ends the program in any pass (endShowIfStopped); the
// display follows the show's monitor in every pass (followShowMonitor). Each
// pass first tells the platform that a tick began (loopTickBegan).
void runIntro();

// One pass of the main loop, its steps in this order: the platform told that a
// tick began, a stop request from outside, the display following the show's
// monitor, the main movie's start when due, the keys, the diagnostics overlay,
// the kiosk advance, the hold step, the soundtrack step, the end check, what the
// service manager is told, the presenter console, the remote controls (last:
// their commands become keys for the next tick, and they are told what this
// tick's steps made). Escape and the presenter's end of show leave through
// endShow and do not return.
void mainLoopTick();

// Ticks for ever: unpaced, no wait, no sleep, no present; with a tick rate
// (options.tickRate) each tick ends waiting for input, a remote command, a
// stop request or the movie player's news, at most mainLoopWaitMicroseconds.
// The intro's loop waits at most 1/rate s.
[[noreturn]] void runMainLoop();
// The longest wait after this tick: 0 unpaced; paced, 1/rate s while any step
// has something due in the next tick, else until the soonest step's deadline
// (the main movie's start, the kiosk's advance, the next look at the
// monitors, the service manager's keep-alive), at most 1 s.
int mainLoopWaitMicroseconds();

constexpr int mainStartGapMs = 2300; // from the end of the intro to the main movie
