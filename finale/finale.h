#pragma once

// The tile-explosion finale over the desktop snapshot. The display is open.
void setUpTileExplosion();        // builds the tiles, starts the closing sound, pauses 2000 ms
int runExplosion(int durationMs); // animates until the fade-out ends or Escape; returns 0
