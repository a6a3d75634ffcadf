#include <cmath>
#include <cstdint>

#include "finale/finale.h"
#include "platform/clock.h"
#include "platform/design_size.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/service.h"
#include "platform/sound.h"
#include "platform/sprites.h"
#include "show/objects.h"

FinaleState finale;

namespace {

constexpr int backgroundAlpha = 8;
constexpr float levelAtEntry = 100.0f;
constexpr float levelStep = -0.5f;
constexpr int volumeLeadMs = 100;

// Tiles leave by their top-left corner, at the area's edges (finaleShape);
// the negated tests also drop a position that is not a number. Left and top
// in design pixels, scaled with the area.
constexpr float designLeftBound = -20.0f;
constexpr float designTopBound = -10.0f;
float rightBound = float(designWidth);
float leftBound = designLeftBound;
float bottomBound = float(designHeight);
float topBound = designTopBound;

// Nearest integer, halves to the even neighbour (the default rounding mode).
int roundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

void lowerLevelWhenDue() {
    if (clockReached(finale.endAt)) finale.level += levelStep;
}

void setVolumesWhenDue() {
    if (!clockReached(clockAdd(finale.endAt, -volumeLeadMs))) return;
    int volume = roundHalfEven(finale.level);
    soundSetVolume(closingSound, volume);
    soundSetVolume(explosionSound, volume);
}

bool tileOutside(const TileParticle& tile) {
    return tile.x > rightBound || !(tile.x >= leftBound) || tile.y > bottomBound ||
           !(tile.y >= topBound);
}

void moveTile(TileParticle& tile) {
    tile.x += tile.vx;
    tile.y += tile.vy;
    tile.z += tile.vz;
    tile.alpha -= tile.fadeStep;
}

void drawTile(const TileParticle& tile) {
    if (tile.sprite < 0 || std::isnan(tile.x) || std::isnan(tile.y)) return;
    sprite3dDraw(tile.sprite, roundHalfEven(tile.x), roundHalfEven(tile.y),
                 roundHalfEven(tile.alpha));
}

// Moves, draws and drops the tiles in list order, keeping the survivors in
// place and in order, so a removal neither skips nor repeats the next tile.
void walkTiles() {
    size_t kept = 0;
    for (size_t i = 0; i < tileList.size(); ++i) {
        TileParticle& tile = tileList[i];
        moveTile(tile);
        drawTile(tile);
        if (tileOutside(tile)) {
            if (tile.sprite >= 0) spriteRelease(tile.sprite);
            continue;
        }
        tileList[kept++] = tile;
    }
    tileList.resize(kept);
}

void drawPass() {
    if (!sprite3dBeginPass()) return;
    sprite3dDraw(backgroundSprite, finaleShape.x, finaleShape.y, backgroundAlpha);
    walkTiles();
    sprite3dEndPass();
}

// One pass per display refresh; the picture drawn here is shown by the next
// pass's present, so the last pass's picture is never shown.
bool explosionPass() {
    displayPresent();
    inputKeyboardRefresh();
    lowerLevelWhenDue();
    setVolumesWhenDue();
    if (!(finale.level > 0.0f)) finale.done = 1;
    drawPass();
    if (finale.done == 1 || processStopRequested()) return false; // a stop: nobody watches
    return !inputKeyReleased(key::escape);
}

} // namespace

int runExplosion(int durationMs) {
    rightBound = float(finaleShape.x + finaleShape.width);
    bottomBound = float(finaleShape.y + finaleShape.height);
    leftBound = float(finaleShape.x) + designLeftBound * finaleShape.scale;
    topBound = float(finaleShape.y) + designTopBound * finaleShape.scale;
    finale.endAt = clockDeadline(durationMs);
    finale.level = levelAtEntry;
    soundPlay(explosionSound, false);
    // A press that began and ended before the first pass (in the set-up's
    // pause) is not the speaker's answer to the finale: it never ends it.
    inputKeyboardDiscard();
    // Each pass is progress: a service manager's watchdog sees the finale run.
    while (explosionPass())
        serviceAlive();
    return 0;
}
