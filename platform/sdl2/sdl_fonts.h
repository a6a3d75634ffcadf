#pragma once
#include <SDL_ttf.h>

#include <string>

// Shared between the SDL-based facilities of the real platform only.
// The font of that number, or the default face when it names none; null only
// when not even the default face can be had.
TTF_Font* sdlFont(int font);
// The family name that fontconfig resolved the font to ("Liberation Sans" for
// "Arial"), for text drawn by others (the movie player's on-screen text).
const std::string& sdlFontFamily(int font);
void sdlFontsRelease(); // closes every font; fontLoad starts afresh afterwards
