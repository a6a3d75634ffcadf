#include <set>

#include "platform/display.h"
#include "platform/fonts.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
fake::DisplayRecord screen;
std::vector<std::string> pendingTexts;
std::vector<std::string> pendingFills;
std::set<int> fonts;
std::vector<Monitor> monitors;
bool monitorsNew = false; // setMonitors since the last monitorsChanged
int monitorReadCount = 0;
int screenWidth = 1024, screenHeight = 768;

using fake::internal::record;

// The space comes first so that calls can be chained straight after a name: "displaySetArea" +
// args(0) + args(5) gives "displaySetArea 0 5".
std::string args(int a) {
    return " " + std::to_string(a);
}

void keepArea(int x, int y, int width, int height) {
    screen.areaX = x;
    screen.areaY = y;
    screen.areaWidth = width;
    screen.areaHeight = height;
}
} // namespace

namespace fake {
void setMonitors(const std::vector<Monitor>& list) {
    monitors = list;
    monitorsNew = true;
}
void setScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}
int monitorReads() {
    return monitorReadCount;
}
namespace internal {
void resetDisplay() {
    screen = DisplayRecord{};
    pendingTexts.clear();
    pendingFills.clear();
    fonts.clear();
    monitors.clear();
    monitorsNew = false;
    monitorReadCount = 0;
    screenWidth = 1024;
    screenHeight = 768;
}
} // namespace internal

const DisplayRecord& display() {
    return screen;
}
bool fontLoaded(int font) {
    return fonts.count(font) > 0;
}
} // namespace fake

bool displayInit() {
    record("displayInit");
    screen.initialised = !fake::failures().displayInit;
    return screen.initialised;
}

bool displayOpen(int width, int height, int bitsPerPixel, const std::string& title) {
    record("displayOpen" + args(width) + args(height) + args(bitsPerPixel) + " " + title);
    // A failed open leaves the record untouched, so a display that was already open stays active
    // with its old size and title.
    if (fake::failures().displayOpen) return false;
    // Fields are set one by one rather than from a fresh record, so the present count, the area
    // and the last texts carry over from an earlier open.
    screen.active = true;
    screen.width = width;
    screen.height = height;
    screen.bitsPerPixel = bitsPerPixel;
    screen.title = title;
    return true;
}

void displaySetArea(int x, int y, int width, int height) {
    record("displaySetArea" + args(x) + args(y) + args(width) + args(height));
    keepArea(x, y, width, height);
}

// Moves an open display as well as setting the next open's area.
void displayMoveArea(int x, int y, int width, int height) {
    record("displayMoveArea" + args(x) + args(y) + args(width) + args(height));
    // A zero or negative size is logged but keeps the previous area, whereas displaySetArea stores
    // whatever it is given.
    if (width > 0 && height > 0) keepArea(x, y, width, height);
}

void displaySetBlack(bool black) {
    record("displaySetBlack" + args(black ? 1 : 0));
    if (screen.active) screen.black = black;
}

std::vector<Monitor> monitorList() {
    ++monitorReadCount;
    return monitors;
}

bool monitorsChanged() {
    bool changed = monitorsNew;
    // Reading the flag uses it up: after one setMonitors the first call answers true and the
    // second false.
    monitorsNew = false;
    return changed;
}

bool displayActive() {
    return screen.active;
}

bool displayAreaSize(int& width, int& height) {
    if (!screen.active) return false;
    bool area = screen.areaWidth > 0 && screen.areaHeight > 0;
    width = area ? screen.areaWidth : screenWidth;
    height = area ? screen.areaHeight : screenHeight;
    return true;
}

void displaySetSize(int width, int height) {
    record("displaySetSize" + args(width) + args(height));
    if (!screen.active || width <= 0 || height <= 0) return;
    screen.width = width;
    screen.height = height;
}

void displayClose() {
    record("displayClose");
    screen.active = false;
    screen.black = false;
    // Ends a drawing in progress without publishing it; a displayEndDraw that follows is logged
    // but leaves lastTexts and lastFills alone.
    screen.drawing = false;
}

void displayPresent() {
    record("displayPresent");
    // Presents on a closed display reach the log but not this count, so the two can differ.
    if (screen.active) screen.presents++;
}

void displayPresentBesideMovies() {
    record("displayPresentBesideMovies");
    if (screen.active) screen.presents++;
}

bool displayBeginDraw() {
    record("displayBeginDraw");
    // A refused begin leaves the pending lists and the drawing flag alone, so it does not break
    // off a drawing already under way.
    if (!screen.active || fake::failures().displayBeginDraw) return false;
    screen.drawing = true;
    pendingTexts.clear();
    pendingFills.clear();
    return true;
}

void displayEndDraw() {
    record("displayEndDraw");
    if (!screen.drawing) return;
    screen.drawing = false;
    // Replaces the previous drawing whole: one that drew no text leaves lastTexts empty.
    screen.lastTexts = pendingTexts;
    screen.lastFills = pendingFills;
}

// Not logged, as the console's: the last finished drawing keeps them.
void displayFillRect(int x, int y, int width, int height, int r, int g, int b) {
    if (screen.drawing)
        pendingFills.push_back(std::to_string(x) + args(y) + args(width) + args(height) + args(r) +
                               args(g) + args(b));
}

void displaySetDrawMode(int mode) {
    record("displaySetDrawMode" + args(mode));
}
void displaySetFont(int font) {
    record("displaySetFont" + args(font));
}
void displaySetTextColor(int r, int g, int b) {
    record("displaySetTextColor" + args(r) + args(g) + args(b));
}
void displaySetBackColor(int r, int g, int b) {
    record("displaySetBackColor" + args(r) + args(g) + args(b));
}

void displayDrawText(int x, int y, const std::string& text) {
    record("displayDrawText" + args(x) + args(y) + " " + text);
    // Outside a drawing the text is still logged, but it never reaches lastTexts.
    if (screen.drawing)
        pendingTexts.push_back(std::to_string(x) + " " + std::to_string(y) + " " + text);
}

void displayClearText() {
    record("displayClearText");
    screen.clearTextCalls++;
    // Empties the texts of the last finished drawing only. Its fills stay, and texts pending in a
    // current drawing still appear at displayEndDraw.
    screen.lastTexts.clear();
}

bool fontLoad(int font, const std::string& face, int points) {
    record("fontLoad" + args(font) + " " + face + args(points));
    // A failed load does not remove the number, so a font loaded earlier under it still exists.
    // Loaded fonts also outlast displayClose.
    if (fake::failures().fontLoad) return false;
    fonts.insert(font);
    return true;
}

bool fontExists(int font) {
    return fonts.count(font) > 0;
}
