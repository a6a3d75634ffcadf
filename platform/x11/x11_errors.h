#pragma once

// Shared between the real platform's facilities only. Puts the process's one
// X error handler back to ours: it writes one line and lets the program go on,
// where Xlib's default handler ends the process. A library that installs its
// own handler, or resets it to Xlib's default when it closes (the movie
// player's video output does), is followed by a call of this.
void x11ErrorsNonFatal();
