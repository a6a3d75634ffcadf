#pragma once
#include <string>

// Presenter console: a window of its own for the speaker, on another monitor
// than the display's. Main thread only. While it is closed every call does
// nothing and every query returns false. It never takes the keyboard focus by
// itself; keys given to it count as keys given to the display (input.h).
bool consoleOpen(int x, int y, int width, int height); // desktop pixels; false: no window
bool consoleActive();
void consoleClose();

// One picture, drawn between begin and end on a canvas of consoleWidth x
// consoleCanvasHeight() pixels that is scaled to fit the window and centred;
// the end shows it at once, without waiting for the vertical blank.
constexpr int consoleWidth = 1280;
constexpr int consoleHeight = 720;         // the canvas on a 16:9 monitor, and the lowest
constexpr int consoleTallestHeight = 1024; // on a 5:4 one, and on any taller
// The canvas of a window that size: consoleWidth wide, as high as the window's shape makes it.
constexpr int consoleCanvasHeightFor(int width, int height) {
    int scaled = width > 0 ? (consoleWidth * height + width / 2) / width : consoleHeight;
    return scaled < consoleHeight          ? consoleHeight
           : scaled > consoleTallestHeight ? consoleTallestHeight
                                           : scaled;
}
int consoleCanvasHeight(); // the open console's canvas; consoleHeight while it is closed
bool consoleBeginDraw();   // false: nothing may be drawn now; the canvas starts black
void consoleEndDraw();
void consoleFillRect(int x, int y, int width, int height, int r, int g, int b); // 0-255 each
// Top-left corner at (x, y), in a font of fonts.h (no such font: the default face), UTF-8.
void consoleDrawText(int x, int y, int font, int r, int g, int b, const std::string& text);
// The still of that number (stills.h) at its own shape, as large as the rectangle
// allows and centred in it; nothing when not ready.
void consoleDrawStill(int still, int x, int y, int width, int height);
// Where the last left click on the console since the previous call was let go,
// in canvas pixels (the window's scaling and centring undone); false: none.
bool consoleClickTaken(int& x, int& y);
