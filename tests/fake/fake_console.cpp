#include <set>

#include "platform/console.h"
#include "platform/stills.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
fake::ConsoleRecord window;
fake::ConsoleRecord drawing; // the drawing in progress
bool drawingNow = false;
bool openFails = false;
std::set<int> readyStills;
std::vector<int> frames;
bool stillsMade = false;
bool clicked = false;
int clickX = 0, clickY = 0;

using fake::internal::record;

// Puts a space before every number but the first: {3, 0, 40} gives "3 0 40".
std::string numbers(std::initializer_list<int> values) {
    std::string text;
    for (int v : values)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}
} // namespace

namespace fake {
namespace internal {
void resetConsole() {
    window = ConsoleRecord{};
    drawing = ConsoleRecord{};
    drawingNow = false;
    openFails = false;
    readyStills.clear();
    frames.clear();
    stillsMade = false;
    clicked = false;
}
} // namespace internal

const ConsoleRecord& console() {
    return window;
}
void failConsoleOpen(bool fail) {
    openFails = fail;
}
void setStillReady(int still, bool ready) {
    if (ready)
        readyStills.insert(still);
    else
        readyStills.erase(still);
}
std::vector<int> stillFrames() {
    return frames;
}
void clickConsole(int x, int y) {
    clicked = true;
    clickX = x;
    clickY = y;
}
} // namespace fake

bool consoleClickTaken(int& x, int& y) {
    if (!clicked || !window.active) return false;
    clicked = false;
    x = clickX;
    y = clickY;
    return true;
}

bool consoleOpen(int x, int y, int width, int height) {
    record("consoleOpen " + numbers({x, y, width, height}));
    // The call is already logged here, so a refused open shows in the log too. Opening an active
    // console is refused and leaves its record as it was.
    if (openFails || window.active) return false;
    window = fake::ConsoleRecord{};
    window.active = true;
    window.x = x;
    window.y = y;
    window.width = width;
    window.height = height;
    return true;
}

int consoleCanvasHeight() {
    return window.active ? consoleCanvasHeightFor(window.width, window.height) : consoleHeight;
}

bool consoleActive() {
    return window.active;
}

void consoleClose() {
    record("consoleClose");
    // Position, drawing count and last drawing stay readable until the next successful open
    // replaces the record.
    window.active = false;
    drawingNow = false;
}

bool consoleBeginDraw() {
    if (!window.active) return false;
    drawing = fake::ConsoleRecord{};
    drawingNow = true;
    return true;
}

void consoleEndDraw() {
    if (!drawingNow || !window.active) return;
    drawingNow = false;
    window.lastTexts = drawing.lastTexts;
    window.lastStyled = drawing.lastStyled;
    window.lastStills = drawing.lastStills;
    window.lastFills = drawing.lastFills;
    window.drawings++;
}

void consoleFillRect(int x, int y, int width, int height, int r, int g, int b) {
    if (drawingNow) drawing.lastFills.push_back(numbers({x, y, width, height, r, g, b}));
}

void consoleDrawText(int x, int y, int font, int r, int g, int b, const std::string& text) {
    if (!drawingNow) return;
    drawing.lastTexts.push_back(numbers({x, y, font}) + " " + text);
    drawing.lastStyled.push_back(numbers({font, r, g, b}) + " " + text);
}

void consoleDrawStill(int still, int x, int y, int width, int height) {
    if (drawingNow && stillsReady(still))
        drawing.lastStills.push_back(numbers({still, x, y, width, height}));
}

void stillsMake(const std::string& path, const std::vector<int>& stillFrames) {
    // Until stillsRelease, a repeated call changes neither the frames nor the log.
    if (stillsMade) return;
    stillsMade = true;
    frames = stillFrames;
    std::string entry = "stillsMake " + path;
    for (int f : stillFrames)
        entry += " " + std::to_string(f);
    record(entry);
}

bool stillsReady(int still) {
    // still is an index into frames, not a frame number. With frames {10, -1}, still 1 is never
    // ready, even after setStillReady(1, true).
    return stillsMade && still >= 0 && still < int(frames.size()) && frames[still] >= 0 &&
           readyStills.count(still) > 0;
}

void stillsRelease() {
    if (!stillsMade) return;
    record("stillsRelease");
    stillsMade = false;
    // readyStills is left alone, so marks set by the test apply again after the next stillsMake.
    frames.clear();
}
