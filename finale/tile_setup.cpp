#include <algorithm>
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
#include "show/show_state.h"

std::vector<TileParticle> tileList;

namespace {

constexpr int tileSize = 24; // also the grid spacing
// The outermost tiles start at most this many pixels inside the picture's left
// and top edges: the strip the grid leaves at the left of the design size.
constexpr int edgeStrip = 8;

// The grid about the picture's centre: j from -columnReach to columnReach,
// k from -rowReach to rowReach; at the design size 21 and 16.
struct Grid {
    int centreX, centreY;
    int columnReach, rowReach;
};

int reachOver(int half) {
    return half > edgeStrip ? (half - edgeStrip + tileSize - 1) / tileSize : 0;
}

Grid gridOver(const FinaleArea& a) {
    int halfWidth = a.pictureWidth / 2, halfHeight = a.pictureHeight / 2;
    return Grid{a.pictureX + halfWidth, a.pictureY + halfHeight, reachOver(halfWidth),
                reachOver(halfHeight)};
}

constexpr float startAlpha = 255.0f;
constexpr float fadeStepPerPass = 0.3f;
constexpr int pauseMs = 2000;

void makeTileImage() {
    imageCreate(tileImage, tileSize, tileSize);
    if (!imageBeginDraw(tileImage)) return;
    imageFillRect(0, 0, tileSize, tileSize, 0, 0, 0);
    imageEndDraw();
}

// The snapshot scaled to the whole display whatever the desktop's size, in a
// square texture; the rows below stay black.
void makeBackground(const FinaleArea& a) {
    int side = std::max(a.width, a.height);
    spriteCreate(backgroundSprite, side, side);
    if (spriteBeginDraw(backgroundSprite)) {
        imageDraw(desktopImage, 0, 0, a.width, a.height);
        imageEndDraw();
    }
    sprite3dCreate(backgroundSprite);
    sprite3dSetSize(backgroundSprite, side, side);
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

void addTile(const Grid& g, int j, int k, int number) {
    TileParticle tile{};
    tile.x = static_cast<float>(g.centreX - tileSize * j);
    tile.y = static_cast<float>(g.centreY - tileSize * k);
    setOutwardVelocity(tile, static_cast<float>(-tileSize * j), static_cast<float>(-tileSize * k));
    tile.alpha = startAlpha;
    tile.fadeStep = fadeStepPerPass;
    tile.sprite = makeTileSprite(number);
    tileList.push_back(tile);
}

// The rightmost column j = -columnReach first, each column from the bottom
// row k = -rowReach up; tile (j, k) is number
// (j + columnReach) * (2 * rowReach + 1) + (k + rowReach) + 1.
void buildGrid(const Grid& g) {
    tileList.reserve(tileList.size() + size_t(2 * g.columnReach + 1) * (2 * g.rowReach + 1));
    int number = 0;
    for (int j = -g.columnReach; j <= g.columnReach; ++j) {
        for (int k = -g.rowReach; k <= g.rowReach; ++k)
            addTile(g, j, k, ++number);
    }
}

} // namespace

// The picture is scaled to the design height, the display with it.
FinaleArea finaleArea() {
    int pictureHeight = show.pictureHeight > 0 ? show.pictureHeight : designHeight;
    double scale = double(designHeight) / pictureHeight;
    auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return FinaleArea{scaled(show.screenWidth), scaled(show.screenHeight), scaled(show.pictureX),
                      scaled(show.pictureY),    scaled(show.pictureWidth), designHeight};
}

float pointDistance(float x1, float y1, float x2, float y2) {
    float dx = x1 - x2;
    float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

void setUpTileExplosion() {
    makeTileImage();
    displayPresent();
    spriteSetTransparentColor(255, 0, 255); // only pure magenta of the snapshot shows through
    const FinaleArea area = finaleArea();
    makeBackground(area);
    soundPlay(closingSound, false);
    buildGrid(gridOver(area));
    clockSleep(pauseMs);
}
