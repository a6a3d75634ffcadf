#include <cmath>
#include <limits>

#include "finale/finale.h"
#include "platform/clock.h"
#include "platform/design_size.h"
#include "platform/display.h"
#include "platform/images.h"
#include "platform/sound.h"
#include "platform/sprites.h"
#include "show/objects.h"

std::vector<TileParticle> tileList;

namespace {

constexpr int tileSize = 24; // also the grid spacing
constexpr int centreX = designWidth / 2;
constexpr int centreY = designHeight / 2;
constexpr int columnReach = 21; // j from -21 to 21
constexpr int rowReach = 16;    // k from -16 to 16
constexpr int tileCount = (2 * columnReach + 1) * (2 * rowReach + 1);

constexpr int backgroundSize = designWidth; // square texture; the snapshot fills its top rows
constexpr float startAlpha = 255.0f;
constexpr float fadeStepPerPass = 0.3f;
constexpr int pauseMs = 2000;

void makeTileImage() {
    imageCreate(tileImage, tileSize, tileSize);
    if (!imageBeginDraw(tileImage)) return;
    imageFillRect(0, 0, tileSize, tileSize, 0, 0, 0);
    imageEndDraw();
}

// The snapshot scaled to the design size whatever the desktop's size; rows below stay black.
void makeBackground() {
    spriteCreate(backgroundSprite, backgroundSize, backgroundSize);
    if (spriteBeginDraw(backgroundSprite)) {
        imageDraw(desktopImage, 0, 0, designWidth, designHeight);
        imageEndDraw();
    }
    sprite3dCreate(backgroundSprite);
    sprite3dSetSize(backgroundSprite, backgroundSize, backgroundSize);
}

// The unit vector from the centre towards the tile's start: one pixel per pass.
// The centre tile has no direction. It gets a position that is not a number
// after its first move, which the animation neither draws nor keeps, so the
// burst opens at the centre and no lone tile is left standing over the
// desktop at the end.
void setOutwardVelocity(TileParticle& tile, float dx, float dy) {
    float d = pointDistance(dx, dy, 0.0f, 0.0f);
    if (d == 0.0f) {
        tile.vx = tile.vy = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    tile.vx = dx / d;
    tile.vy = dy / d;
}

// A tile whose sprite cannot be made keeps its number in the grid but is never drawn.
int makeTileSprite(int number) {
    if (!spriteCreate(number, tileSize, tileSize)) return -1;
    if (spriteBeginDraw(number)) {
        imageDraw(tileImage, 0, 0, tileSize, tileSize);
        imageEndDraw();
    }
    sprite3dCreate(number);
    return number;
}

void addTile(int j, int k, int number) {
    TileParticle tile{};
    tile.x = static_cast<float>(centreX - tileSize * j);
    tile.y = static_cast<float>(centreY - tileSize * k);
    setOutwardVelocity(tile, static_cast<float>(-tileSize * j), static_cast<float>(-tileSize * k));
    tile.alpha = startAlpha;
    tile.fadeStep = fadeStepPerPass;
    tile.sprite = makeTileSprite(number);
    tileList.push_back(tile);
}

// Column j = -21 (rightmost) first, each column from the bottom row k = -16 up;
// tile (j, k) is number (j + 21) * 33 + (k + 16) + 1.
void buildGrid() {
    tileList.reserve(tileList.size() + tileCount);
    int number = 0;
    for (int j = -columnReach; j <= columnReach; ++j) {
        for (int k = -rowReach; k <= rowReach; ++k)
            addTile(j, k, ++number);
    }
}

} // namespace

float pointDistance(float x1, float y1, float x2, float y2) {
    float dx = x1 - x2;
    float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

void setUpTileExplosion() {
    makeTileImage();
    displayPresent();
    spriteSetTransparentColor(255, 0, 255); // only pure magenta of the snapshot shows through
    makeBackground();
    soundPlay(closingSound, false);
    buildGrid();
    clockSleep(pauseMs);
}
