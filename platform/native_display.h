#pragma once
// Back-ends only: the show's folders never include this header (tools/check-layers.sh).
#include <string>

// What the real platform's back-ends share about the display: its native X11
// window and the events around it. Declared here so that no back-end includes
// another's header; the display back-end implements it, the movie player uses
// it. Main thread. Not for the show: it sees only the facility headers.

struct _XDisplay;
struct NativeRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The X11 connection and window of the display; null / 0 while it is closed.
// Movies play in child windows of it; displayPresent unmaps those children so
// that the presented surface is what is seen.
_XDisplay* nativeDisplayX11();
unsigned long nativeDisplayWindow();
// The display's logical size in pixels; false while it is closed.
bool nativeDisplaySize(int& width, int& height);
// Where a rectangle in display (logical) pixels lies in the window, in window
// pixels: the logical picture is scaled to fit and centred (letterboxed).
NativeRect nativeDisplayToWindow(int x, int y, int width, int height);
// Called first when the display closes, while its window still exists: the
// movie player ends every player drawing into a child of that window, as no
// player may draw into a destroyed window (an X error, which may end the process).
void nativeDisplayCloseListen(void (*listener)());
// Called after the display moved to another area (displayMoveArea): the window
// pixels of the display pixels have changed, so the movie player places its
// children anew.
void nativeDisplayMoveListen(void (*listener)());
// A movie that maps its window calls this, so a black display stays black.
void nativeDisplayKeepBlackOnTop();

// Text over the movies: the lines of the last drawing as ASS events in display
// pixels (empty: no text). The version changes whenever the text does, and the
// listener (the movie player) is called then, so it sends the text on only then.
int nativeOverlayVersion();
const std::string& nativeOverlayAss();
void nativeOverlayListen(void (*listener)());
