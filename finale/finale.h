#pragma once
#include <cstdint>
#include <vector>

// The tile-explosion finale over the desktop snapshot. Main thread only; the
// display is open. Geometry is that of the display at the design scale
// (platform/design_size.h: the picture design-height rows high) in both display
// modes: in 800 x 600 only the top-left part is seen. On a display of the
// design size that is all picture (a 4:3 movie on a 4:3 monitor) the grid is
// 43 x 33 tiles about (512, 384).

// One black tile. Positions are the top-left corner in display pixels (y grows
// downwards), velocities in pixels per animation pass; z and vz stay 0.
struct TileParticle {
    float x, y, z;
    float vx, vy, vz;
    float alpha;    // 0 invisible to 255 opaque
    float fadeStep; // taken off alpha in every pass
    int32_t sprite; // sprite and 3D sprite number, 1 to 1419; -1: no sprite could be made
};

// Empty from start-up; setUpTileExplosion appends in creation order, and
// runExplosion walks it in that order and removes the tiles that leave.
extern std::vector<TileParticle> tileList;

// The finale's state, zero from start-up; written by runExplosion only.
struct FinaleState {
    int32_t endAt = 0; // ShowClock ms at which the fade-out begins
    float level = 0;   // 100 at entry, -0.5 per pass while fading; the finale sounds' volume
    int16_t done = 0;  // 1 once level is no longer above 0; never cleared
};
extern FinaleState finale;

float pointDistance(float x1, float y1, float x2, float y2); // Euclidean

// Where the finale draws, in the display's pixels once the finale has set it
// to the monitor's own size (so that its picture reaches the monitor unscaled):
// the display at the design scale (the picture design-height rows high) times
// scale, where the display lies on the monitor, the monitor's pixels per display pixel. The desktop
// covers the whole area; the tiles, tileSize pixels and moving scale pixels a pass, start over the
// picture and leave at the area's edges. A 4:3 movie on a monitor of the design size: 1024 x 768,
// all picture, scale 1, tiles of 24.
struct FinaleArea {
    int x, y; // its top-left corner on the display: the display's place on the monitor
    int width, height;
    int pictureX, pictureY, pictureWidth, pictureHeight;
    float scale;
    int tileSize;
};
// From ShowState's screen and picture fields and the monitor's size.
FinaleArea finaleArea();
// The area setUpTileExplosion chose (finaleArea then), which runExplosion keeps to.
extern FinaleArea finaleShape;

void setUpTileExplosion();        // builds the tiles, starts the closing sound, pauses 2000 ms
int runExplosion(int durationMs); // animates until the fade-out ends or Escape; returns 0
