#pragma once
#include <SDL.h>

// Shared between the SDL-based facilities of the real platform only.
SDL_Window* sdlConsoleWindow(); // null while the console is closed
// A mouse button let go, as the display's event queue had it; the console keeps a left click on it.
void sdlConsoleTakeMouse(const SDL_MouseButtonEvent& event);
