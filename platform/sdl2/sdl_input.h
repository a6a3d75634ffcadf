#pragma once

// Shared with the movie player: how many times the keyboard has been examined.
// The show examines it once at the start of every tick of its main loop, so two
// readings that differ by one were taken in consecutive ticks.
int sdlKeyboardExaminations();
