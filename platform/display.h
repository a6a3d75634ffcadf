#pragma once
#include <string>

// Full-screen display with 2D drawing. Main thread only. While the display is
// closed every call does nothing and every query returns false.
bool displayInit(); // display and 2D sprite facility; false: no display can be had
bool displayOpen(int width, int height, int bitsPerPixel,
                 const std::string& title); // logical size in pixels; hides the pointer
// The desktop rectangle the display covers when it opens next (one monitor);
// width or height 0, the default: the whole first screen of the desktop.
void displaySetArea(int x, int y, int width, int height);
// Moves the open display at once to cover another desktop rectangle (the show's
// monitor went or came back): its picture and the movies are scaled anew to fit
// it; the logical size, the drawing, the text, the black and the movies' state
// stay. Also the area of the next open. A display opened over the whole first
// screen (no area set) stays there; width or height 0: nothing happens.
void displayMoveArea(int x, int y, int width, int height);
bool displayActive(); // opened and still usable
// The monitor's pixels the open display covers; false while it is closed.
bool displayAreaSize(int& width, int& height);
// A new logical size for the open display, scaled to fit its area and centred
// as at open: the drawing surface is made anew, black. Everything outside the
// scaled picture is black. Sizes <= 0 or a closed display: nothing happens.
void displaySetSize(int width, int height);
void displayClose();   // restores the desktop, shows the pointer; no effect when closed
void displayPresent(); // shows the drawn picture in step with the vertical blank
// displayPresent with the movies kept: they stay shown in their places, the
// picture shows around them.
void displayPresentBesideMovies();

// 2D drawing on the display's drawing surface, between begin and end.
bool displayBeginDraw(); // false: nothing may be drawn now
void displayEndDraw();
void displaySetDrawMode(int mode);             // 0: text on an opaque box of the back colour
void displaySetFont(int font);                 // no such font: the surface's default font
void displaySetTextColor(int r, int g, int b); // 0-255 each
void displaySetBackColor(int r, int g, int b); // 0-255 each
void displayDrawText(int x, int y, const std::string& text); // top-left corner at (x, y), UTF-8
// A filled rectangle on the drawing surface only, beneath the text of the same
// drawing; not shown over the movies. Display pixels, colour 0-255 each.
void displayFillRect(int x, int y, int width, int height, int r, int g, int b);

// Text drawn between displayBeginDraw and displayEndDraw is also shown over a
// playing movie, replacing the text of the previous drawing; this removes it.
void displayClearText();

// A black picture over the whole display, the movies and the text, while on;
// the movies play on beneath it. Off shows them again.
void displaySetBlack(bool black);
