#pragma once
#include <cstdint>

// The console's overview: every hold in a grid, its still and its label, to
// go straight to any of them. Tab opens and closes it; while it is open the
// arrows move the choice, Return goes to the hold chosen through the same hold
// jump as a remote's /api/hold/N and G NUMBER Return, Escape closes it. Main
// thread only; only while the console is open.

// The grid of `holds` tiles on a canvas of width x height pixels below the
// overview's line: as many columns as give the largest pictures (4:3).
struct OverviewGrid {
    int columns = 1, rows = 1;
    int tileWidth = 0, tileHeight = 0; // pixels, a tile's picture and label
    int x = 0, y = 0;                  // the grid's top-left corner
};
OverviewGrid overviewGrid(int holds, int width, int height);

// In the key step, before the show's keys: Tab or a click on the strip, and
// while the overview is open the arrows, Return, Escape and a click on a tile
// are the overview's, so they reach neither Next nor the way out.
void consoleOverviewKeys();
// The drawing of the overview with the hold `chosen` marked.
void drawOverview(int32_t chosen);
