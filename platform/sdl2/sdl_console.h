#pragma once
#include <SDL.h>

// Shared between the SDL-based facilities of the real platform only.
SDL_Window* sdlConsoleWindow(); // null while the console is closed
