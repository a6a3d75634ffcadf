#include "console/console_overview.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/console_draw.h"
#include "platform/console.h"
#include "platform/i18n.h"
#include "platform/input.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/rgb.h"
#include "show/show_state.h"
#include "show/utf8_chars.h"

namespace {
constexpr int margin = 20;
constexpr int lineY = 12;        // the overview's own line at the top
constexpr int gridTop = 56;      // the grid below it
constexpr int gap = 8;           // between tiles
constexpr int labelHeight = 30;  // under each picture: its number and label
constexpr int frameWidth = 4;    // the chosen tile's frame
constexpr int smallAdvance = 11; // a small character's mean width in pixels, for shortening
constexpr const char* overviewLine =
    i18nMark("All holds: the arrows choose, Return goes there, Escape closes");

constexpr Rgb white{255, 255, 255};
constexpr Rgb dimColour{170, 170, 170};
constexpr Rgb tileColour{40, 40, 40};
constexpr Rgb chosenColour{240, 200, 0};  // as the strip marks the current hold
constexpr Rgb currentColour{80, 220, 80}; // the hold the show is at

int holdCount() {
    int count = 0;
    while (count < holdSlotCount && holdSlot(count).active == 1)
        ++count;
    return count;
}

void fill(int x, int y, int w, int h, Rgb c) {
    consoleFillRect(x, y, w, h, c.r, c.g, c.b);
}

// Left and Right step by one, Up and Down by a row; the choice stays on a hold.
void moveChoice(int by, int count) {
    int& choice = presenterConsole.overviewChoice;
    if (choice + by >= 0 && choice + by < count) choice += by;
}

void openOverview(int chosen) {
    presenterConsole.overviewOpen = 1;
    presenterConsole.overviewChoice = chosen;
}

int openingChoice() {
    return holdSlot(show.activeHold).active == 1 ? show.activeHold : 0;
}

// The tile under a canvas point, its picture or its label; -1: none.
int tileAt(int x, int y, int count) {
    const OverviewGrid grid = overviewGrid(count, consoleWidth, consoleCanvasHeight());
    if (x < grid.x || y < grid.y) return -1;
    int column = (x - grid.x) / (grid.tileWidth + gap),
        row = (y - grid.y) / (grid.tileHeight + gap);
    bool inTile = (x - grid.x) % (grid.tileWidth + gap) < grid.tileWidth &&
                  (y - grid.y) % (grid.tileHeight + gap) < grid.tileHeight;
    int hold = row * grid.columns + column;
    return inTile && column < grid.columns && hold < count ? hold : -1;
}

// A click on the strip opens the overview on the hold clicked; in the open
// overview a click on a tile goes there as Return does.
void overviewClick(int count) {
    int x = 0, y = 0;
    if (!consoleClickTaken(x, y)) return;
    if (presenterConsole.overviewOpen == 0) {
        int hold = stripHoldAt(x, y);
        if (hold >= 0) openOverview(hold);
        return;
    }
    int hold = tileAt(x, y, count);
    if (hold < 0) return;
    inputInjectHoldJump(hold);
    presenterConsole.overviewOpen = 0;
}

// Each key is tested on its own, so that all of them are the overview's this tick.
void overviewOpenKeys(int count) {
    const OverviewGrid grid = overviewGrid(count, consoleWidth, consoleCanvasHeight());
    bool left = inputKeyReleased(key::left), right = inputKeyReleased(key::right);
    bool up = inputKeyReleased(key::up), down = inputKeyReleased(key::down);
    bool enter = inputKeyReleased(key::enter), keypadEnter = inputKeyReleased(key::keypadEnter);
    bool escape = inputKeyReleased(key::escape), tab = inputKeyReleased(key::tab);
    moveChoice((right ? 1 : 0) - (left ? 1 : 0), count);
    moveChoice(((down ? 1 : 0) - (up ? 1 : 0)) * grid.columns, count);
    if (enter || keypadEnter) inputInjectHoldJump(presenterConsole.overviewChoice);
    if (enter || keypadEnter || escape || tab) presenterConsole.overviewOpen = 0;
}

void drawTile(int hold, int x, int y, const OverviewGrid& grid, bool chosen) {
    if (chosen)
        fill(x - frameWidth, y - frameWidth, grid.tileWidth + 2 * frameWidth,
             grid.tileHeight + 2 * frameWidth, chosenColour);
    int pictureHeight = grid.tileHeight - labelHeight;
    fill(x, y, grid.tileWidth, grid.tileHeight, tileColour);
    consoleDrawStill(hold, x, y, grid.tileWidth, pictureHeight);
    std::string number = std::to_string(hold);
    int chars = grid.tileWidth / smallAdvance - int(number.size()) - 1;
    const std::string& label = holdSlot(hold).label;
    Rgb colour = hold == show.activeHold ? currentColour : white;
    std::string line =
        chars > 1 && !label.empty() ? number + " " + utf8Shortened(label, chars - 1) : number;
    consoleDrawText(x + gap / 2, y + pictureHeight + gap / 2, consoleSmallFont, colour.r, colour.g,
                    colour.b, line);
}
} // namespace

OverviewGrid overviewGrid(int holds, int width, int height) {
    OverviewGrid best;
    if (holds <= 0) return best;
    int areaWidth = width - 2 * margin, areaHeight = height - gridTop - margin;
    int bestPicture = -1;
    for (int columns = 1; columns <= holds; ++columns) {
        int rows = (holds + columns - 1) / columns;
        int tileWidth = (areaWidth - (columns - 1) * gap) / columns;
        int tileHeight = (areaHeight - (rows - 1) * gap) / rows;
        // The picture at 4:3 within what the tile leaves it under its label.
        int pictureWidth = std::min(tileWidth, (tileHeight - labelHeight) * 4 / 3);
        if (pictureWidth <= bestPicture) continue;
        bestPicture = pictureWidth;
        best = OverviewGrid{columns, rows, pictureWidth, pictureWidth * 3 / 4 + labelHeight, 0, 0};
    }
    int gridWidth = best.columns * best.tileWidth + (best.columns - 1) * gap;
    best.x = (width - gridWidth) / 2;
    best.y = gridTop;
    return best;
}

void consoleOverviewKeys() {
    if (!consoleActive()) return;
    int count = holdCount();
    if (presenterConsole.overviewOpen != 0) {
        overviewOpenKeys(count);
        overviewClick(count);
        return;
    }
    if (inputKeyReleased(key::tab) && count > 0) {
        openOverview(openingChoice());
        return;
    }
    overviewClick(count);
}

void drawOverview(int32_t chosen) {
    consoleDrawText(margin, lineY, consoleSmallFont, dimColour.r, dimColour.g, dimColour.b,
                    i18nText(overviewLine));
    int count = holdCount();
    OverviewGrid grid = overviewGrid(count, consoleWidth, consoleCanvasHeight());
    for (int i = 0; i < count; ++i) {
        int x = grid.x + (i % grid.columns) * (grid.tileWidth + gap);
        int y = grid.y + (i / grid.columns) * (grid.tileHeight + gap);
        drawTile(i, x, y, grid, i == chosen);
    }
}
