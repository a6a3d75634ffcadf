#pragma once

// Shared between the real platform's facilities only. Puts the process's X
// error handlers back to ours. A request's error writes one line and lets the
// program go on, where Xlib's default handler ends the process. A lost
// connection (the server died or was restarted) raises the display loss of
// process.h on whatever thread met it, and the show ends from the main thread:
// Xlib's default would call exit() on that thread while the others still run.
// A library that installs its own handlers, or resets them to Xlib's default
// when it closes (the movie player's video output does), is followed by a
// call of this.
void x11ErrorsNonFatal();
