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

constexpr int designTileSize = 24; // also the grid spacing
// The outermost tiles start at most this many design pixels inside the
// picture's left and top edges: the strip the grid leaves at the left of the
// design size.
constexpr int edgeStrip = 8;

// The grid about the picture's centre: j from -columnReach to columnReach,
// k from -rowReach to rowReach; at the design size 21 and 16.
struct Grid {
    int centreX, centreY;
    int columnReach, rowReach;
    int tileSize;
    float speed; // pixels a pass
};

int reachOver(int half, int tileSize, float scale) {
    int strip = static_cast<int>(std::lround(edgeStrip * scale));
    return half > strip ? (half - strip + tileSize - 1) / tileSize : 0;
}

Grid gridOver(const FinaleArea& a) {
    int halfWidth = a.pictureWidth / 2, halfHeight = a.pictureHeight / 2;
    return Grid{a.pictureX + halfWidth,
                a.pictureY + halfHeight,
                reachOver(halfWidth, a.tileSize, a.scale),
                reachOver(halfHeight, a.tileSize, a.scale),
                a.tileSize,
                a.scale};
}

constexpr float startAlpha = 255.0f;
constexpr float fadeStepPerPass = 0.3f;
constexpr int pauseMs = 2000;

void makeTileImage() {
    imageCreate(tileImage, designTileSize, designTileSize);
    if (!imageBeginDraw(tileImage)) return;
    imageFillRect(0, 0, designTileSize, designTileSize, 0, 0, 0);
    imageEndDraw();
}

// The snapshot scaled to the whole area whatever the desktop's size. At the
// design size it lies at the top of a square texture whose lower rows stay
// black (never seen); elsewhere the texture is the area's size, as rows below
// the monitor are never seen either.
void makeBackground(const FinaleArea& a) {
    bool design = a.width == designWidth && a.height == designHeight;
    int width = a.width, height = design ? designWidth : a.height;
    spriteCreate(backgroundSprite, width, height);
    if (spriteBeginDraw(backgroundSprite)) {
        imageDraw(desktopImage, 0, 0, a.width, a.height); // the sprite is drawn at (x, y)
        imageEndDraw();
    }
    sprite3dCreate(backgroundSprite);
    sprite3dSetSize(backgroundSprite, width, height);
}

// The unit vector from the centre towards the tile's start: one pixel per pass.
// The centre tile has no direction. It gets a position that is not a number
// after its first move, which the animation neither draws nor keeps, so the
// burst opens at the centre and no lone tile is left standing over the
// desktop at the end.
void setOutwardVelocity(TileParticle& tile, float dx, float dy, float speed) {
    float d = pointDistance(dx, dy, 0.0f, 0.0f);
    if (d == 0.0f) {
        tile.vx = tile.vy = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    tile.vx = dx / d * speed;
    tile.vy = dy / d * speed;
}

// A tile whose sprite cannot be made keeps its number in the grid but is never drawn.
int makeTileSprite(int number, int tileSize) {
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
    tile.x = static_cast<float>(g.centreX - g.tileSize * j);
    tile.y = static_cast<float>(g.centreY - g.tileSize * k);
    setOutwardVelocity(tile, static_cast<float>(-g.tileSize * j),
                       static_cast<float>(-g.tileSize * k), g.speed);
    tile.alpha = startAlpha;
    tile.fadeStep = fadeStepPerPass;
    tile.sprite = makeTileSprite(number, g.tileSize);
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

FinaleArea finaleShape{0, 0,           designWidth,  designHeight, 0,
                       0, designWidth, designHeight, 1.0f,         designTileSize};

// The picture is scaled to the design height, the display with it; then to
// the monitor's pixels, as the display shows its own.
FinaleArea finaleArea() {
    int pictureHeight = show.pictureHeight > 0 ? show.pictureHeight : designHeight;
    double design = double(designHeight) / pictureHeight;
    double scale = 1;
    int monitorWidth = 0, monitorHeight = 0;
    if (displayAreaSize(monitorWidth, monitorHeight) && show.screenWidth > 0 &&
        show.screenHeight > 0)
        scale = std::min(double(monitorWidth) / show.screenWidth,
                         double(monitorHeight) / show.screenHeight);
    auto at = [design, scale](int v) { return static_cast<int>(std::lround(v * design * scale)); };
    // Centred on the monitor as the display is (its shape may differ after a move).
    int x = static_cast<int>((monitorWidth - show.screenWidth * scale) / 2);
    int y = static_cast<int>((monitorHeight - show.screenHeight * scale) / 2);
    if (scale == 1) x = y = 0;
    return FinaleArea{x,
                      y,
                      at(show.screenWidth),
                      at(show.screenHeight),
                      x + at(show.pictureX),
                      y + at(show.pictureY),
                      at(show.pictureWidth),
                      static_cast<int>(std::lround(designHeight * scale)),
                      static_cast<float>(scale),
                      static_cast<int>(std::lround(designTileSize * scale))};
}

float pointDistance(float x1, float y1, float x2, float y2) {
    float dx = x1 - x2;
    float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// After the first present (which hides the movies, so none is seen moved by the
// new size) the display takes the monitor's own size, so that the picture is
// drawn and presented pixel for pixel.
void setUpTileExplosion() {
    finaleShape = finaleArea();
    makeTileImage();
    displayPresent();
    int monitorWidth = 0, monitorHeight = 0;
    if (finaleShape.scale != 1.0f && displayAreaSize(monitorWidth, monitorHeight))
        displaySetSize(monitorWidth, monitorHeight);
    spriteSetTransparentColor(255, 0, 255); // only pure magenta of the snapshot shows through
    makeBackground(finaleShape);
    soundPlay(closingSound, false);
    buildGrid(gridOver(finaleShape));
    clockSleep(pauseMs);
}
