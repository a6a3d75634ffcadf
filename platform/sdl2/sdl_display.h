#pragma once
#include <SDL.h>

// Shared between the SDL-based facilities of the real platform only.
SDL_Window* sdlDisplayWindow();     // null while the display is closed
SDL_Renderer* sdlDisplayRenderer(); // null while the display is closed
// The persistent drawing surface at the display's logical size: a render-target
// texture that is never cleared and that displayPresent shows.
SDL_Texture* sdlDisplaySurface();
