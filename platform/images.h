#pragma once

// Images and 2D drawing targets. Main thread only. Every call on a number
// that names nothing does nothing; a query on it returns 0.
bool imageCreate(int image, int width, int height); // black
bool imageCaptureDesktop(
    int image); // the whole desktop at its own size; black when it cannot be read
// The desktop's rectangle at (x, y) of width x height pixels, e.g. one monitor.
bool imageCaptureDesktopArea(int image, int x, int y, int width, int height);
int imageWidth(int image);
int imageHeight(int image);

// Drawing into an image or a sprite (sprites.h): begin on a target, draw, end.
bool imageBeginDraw(int image); // false: nothing may be drawn
void imageFillRect(int x, int y, int width, int height, int r, int g, int b);
void imageDraw(int image, int x, int y, int width, int height); // scaled into the rectangle
void imageEndDraw();
