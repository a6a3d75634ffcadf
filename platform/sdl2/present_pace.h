#pragma once
#include <SDL.h>

// The pace of displayPresent where the renderer cannot wait for the vertical
// blank (the software renderer, many virtual machines and remote desktops):
// there a present waits out the rest of one refresh period of the display,
// measured from the previous present, so that animation counted in presents
// (the finale) keeps the speed of a display that does wait.
void presentPaceStart(SDL_Window* window, SDL_Renderer* renderer); // when the display opens
void presentPaceWait();  // before each present; returns at once where the renderer waits itself
bool presentPaceVsync(); // true: the renderer waits for the vertical blank
int presentPaceHz();     // refresh rate in Hz the pace uses (60 where the display names none)
