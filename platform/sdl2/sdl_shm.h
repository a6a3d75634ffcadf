#pragma once
#include <SDL_rect.h>

#include <cstdint>

// A picture in MIT-SHM shared memory for one X window: rows written into it
// reach the X server without passing through the socket, and only the rows
// asked for are copied to the window. Real platform only; main thread only.
struct _XDisplay;
bool shmPictureOpen(_XDisplay* x11, unsigned long window, int width,
                    int height); // false: no shared memory with this server or visual
void shmPictureClose();          // no effect when not open
bool shmPictureReady();
// Copies the rectangle part of pixels (a whole picture, ARGB8888, width per row).
void shmPictureWrite(const uint32_t* pixels, SDL_Rect part);
// Puts that part, with the picture's top-left corner at (x, y) of the window,
// and waits until the server has it, so that the next write cannot change a
// picture the server is still reading. An empty part puts nothing.
void shmPicturePut(int x, int y, SDL_Rect part);
