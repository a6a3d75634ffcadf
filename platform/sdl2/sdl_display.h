#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

// Shared between the SDL-based facilities of the real platform only.
SDL_Window* sdlDisplayWindow();     // null while the display is closed
SDL_Renderer* sdlDisplayRenderer(); // null while the display is closed
// The persistent drawing surface at the display's logical size: a render-target
// texture that is never cleared and that displayPresent shows. Whoever draws
// sets the render target it needs; displayPresent restores the one it found.
SDL_Texture* sdlDisplaySurface();
// Pixels of the surface drawn on the CPU (the 3D sprite passes): pixels holds
// the whole surface, ARGB8888, the display's logical width per row; the
// rectangle changed (it may be empty: called once per pass). Only it is uploaded and, at the next
// displayPresent, handed to the X server (through shared memory where the picture reaches the
// window unscaled and no GPU presents it).
void sdlDisplayUpdate(const uint32_t* pixels, SDL_Rect changed);

// Where a rectangle in display (logical) pixels lies in the window, in window
// pixels: the logical picture is scaled to fit and centred (letterboxed).
SDL_Rect sdlDisplayToWindow(int x, int y, int width, int height);
// The X11 connection and window of the display; null / 0 while it is closed.
// Movies play in child windows of it; displayPresent unmaps those children so
// that the presented surface is what is seen.
struct _XDisplay* sdlDisplayX11();
unsigned long sdlDisplayX11Window();
// Called first when the display closes, while its window still exists: the
// movie player ends every player drawing into a child of that window, as no
// player may draw into a destroyed window (an X error, which may end the process).
void sdlDisplayCloseListen(void (*listener)());
// Called after the display moved to another area (displayMoveArea): the window
// pixels of the display pixels have changed, so the movie player places its
// children anew.
void sdlDisplayMoveListen(void (*listener)());
// A movie that maps its window calls this, so a black display stays black.
void sdlDisplayKeepBlackOnTop();

// Text over the movies: the lines of the last drawing as ASS events in display
// pixels (empty: no text). The version changes whenever the text does, and the
// listener (the movie player) is called then, so it sends the text on only then.
int sdlOverlayVersion();
const std::string& sdlOverlayAss();
void sdlOverlayListen(void (*listener)());
