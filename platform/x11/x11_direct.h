#pragma once

struct _XDisplay;

// Whether the X server offers direct rendering (DRI3 or DRI2): a GPU the
// process may draw on. Xvfb and remote displays offer neither. Asked of the
// server alone, so no OpenGL library is loaded to find out.
bool x11DirectRendering(_XDisplay* x11);
