#pragma once
#include <SDL.h>

// Shared between the SDL-based image, sprite and desktop-capture code of the
// real platform only. Every image and sprite surface is ARGB8888 and opaque.
SDL_Surface* sdlImageSurface(int image);                 // null: no such image
bool sdlImageAdopt(int image, SDL_Surface* surface);     // takes ownership; replaces the image
SDL_Surface* sdlNewOpaqueSurface(int width, int height); // opaque black; null on failure

// The 2D drawing target of images.h's draw calls; imageEndDraw clears it and tells
// the sprites that a drawing into that surface ended.
void sdlDrawBegin(SDL_Surface* target);
void sdlSpriteDrawEnded(SDL_Surface* target);
