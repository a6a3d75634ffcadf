#pragma once

// The one orderly way out: releases movie 0 and the display, offers the
// feedback window, removes the temporary movie copy, exit code 0. After a stop
// request from outside (a signal) no feedback window is offered, since nobody
// is there to answer it; the copy is removed once the preload has stopped
// writing it, and the exit code is the request's.
[[noreturn]] void endShow();

// endShow at once when a stop was requested from outside; every loop of the
// show calls it in each pass.
void endShowIfStopped();

// From here on a failed allocation on the main thread shows a message and ends
// the program through endShow instead of aborting it.
void endShowWhenMemoryRunsOut();
