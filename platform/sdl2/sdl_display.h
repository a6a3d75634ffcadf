#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/native_display.h" // implemented by this back-end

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

// nativeDisplayToWindow as SDL's rectangle.
SDL_Rect sdlDisplayToWindow(int x, int y, int width, int height);
