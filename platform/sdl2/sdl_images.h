#pragma once
#include <SDL.h>

// Shared between the SDL-based image, sprite and desktop-capture code of the
// real platform only. Every image and sprite surface is ARGB8888 and opaque.
SDL_Surface* sdlImageSurface(int image);                 // null: no such image
bool sdlImageAdopt(int image, SDL_Surface* surface);     // takes ownership; replaces the image
SDL_Surface* sdlNewOpaqueSurface(int width, int height); // opaque black; null on failure

// The 2D drawing target of images.h's draw calls; imageEndDraw clears it. The
// sprites learn that a drawing into a sprite ended by finding it no longer the
// target: the images call nothing of the sprites.
void sdlDrawBegin(SDL_Surface* target);
SDL_Surface* sdlDrawTarget(); // null: no drawing under way
