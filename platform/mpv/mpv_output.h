#pragma once

#include "platform/movie.h"

#include <mpv/client.h>

struct _XDisplay;

// The two ways a movie reaches its window. The CPU path: software decoding
// and libmpv's x11 output (shared-memory images), which works on every X
// server. The GPU path: libmpv's OpenGL output on EGL with hardware decoding
// where libmpv deems it safe.

// Whether movies take the GPU path: gpu and cpu as chosen; automatic takes it
// where the X server renders with a GPU of its own (DRI3 or DRI2 offered).
// Xvfb and VNC servers offer neither: their OpenGL would be Mesa's software
// rasteriser inside this process, dearer than the CPU path, so automatic
// keeps the CPU path there without loading any OpenGL library to find out.
bool mpvGpuPathWanted(MovieOutput chosen, _XDisplay* x11);
// The output options of a player that shows a movie in a window, set before
// mpv_initialize. `forced`: the user asked for the GPU path, which then runs
// on a software rasteriser too (libmpv refuses one by itself). False when the
// player refused an option (a hardware decoder name it does not know).
bool mpvSetOutputOptions(mpv_handle* mpv, bool gpu, bool forced);
// After the first frame of a player on the GPU path: null when that path
// runs as asked, else why not (for the one line on standard error).
const char* mpvGpuPathFailure(mpv_handle* mpv);
