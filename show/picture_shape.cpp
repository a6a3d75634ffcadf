#include "show/picture_shape.h"

#include <cmath>
#include <cstdint>

#include "platform/design_size.h"
#include "platform/display.h"
#include "platform/movie.h"
#include "show/objects.h"
#include "show/show_state.h"

namespace {
int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

PictureShape whole(int width, int height) {
    return PictureShape{width, height, 0, 0, width, height};
}
} // namespace

PictureShape fitPicture(int baseWidth, int baseHeight, int movieWidth, int movieHeight,
                        int monitorWidth, int monitorHeight) {
    if (baseWidth <= 0 || baseHeight <= 0) return whole(baseWidth, baseHeight);
    if (movieWidth <= 0 || movieHeight <= 0 || monitorWidth <= 0 || monitorHeight <= 0)
        return whole(baseWidth, baseHeight);
    PictureShape s;
    s.height = baseHeight;
    s.width = rounded(double(baseHeight) * movieWidth / movieHeight);
    // A 4:3 movie on the base shape keeps the base size exactly, rounding aside.
    if (int64_t(movieWidth) * baseHeight == int64_t(movieHeight) * baseWidth) s.width = baseWidth;
    bool monitorWider = int64_t(monitorWidth) * s.height >= int64_t(s.width) * monitorHeight;
    if (monitorWider) {
        s.screenHeight = s.height;
        s.screenWidth = rounded(double(s.height) * monitorWidth / monitorHeight);
        if (s.screenWidth < s.width) s.screenWidth = s.width;
        s.x = (s.screenWidth - s.width) / 2;
    } else {
        s.screenWidth = s.width;
        s.screenHeight = rounded(double(s.width) * monitorHeight / monitorWidth);
        if (s.screenHeight < s.height) s.screenHeight = s.height;
        s.y = (s.screenHeight - s.height) / 2;
    }
    return s;
}

PictureShape fitWithin(int x, int y, int width, int height, int movieWidth, int movieHeight) {
    PictureShape s{width, height, x, y, width, height};
    if (width <= 0 || height <= 0 || movieWidth <= 0 || movieHeight <= 0) return s;
    if (int64_t(movieWidth) * height >= int64_t(width) * movieHeight) {
        s.height = rounded(double(width) * movieHeight / movieWidth);
        s.y = y + (height - s.height) / 2;
    } else {
        s.width = rounded(double(height) * movieWidth / movieHeight);
        s.x = x + (width - s.width) / 2;
    }
    return s;
}

void placeMainMovie() {
    moviePlace(mainMovie, show.pictureX, show.pictureY, show.pictureWidth, show.pictureHeight);
}

void takePictureShape(const PictureShape& s) {
    if (s.screenWidth != show.screenWidth || s.screenHeight != show.screenHeight)
        displaySetSize(s.screenWidth, s.screenHeight);
    show.screenWidth = s.screenWidth;
    show.screenHeight = s.screenHeight;
    show.pictureX = s.x;
    show.pictureY = s.y;
    show.pictureWidth = s.width;
    show.pictureHeight = s.height;
}

void placeShowPicture() {
    int monitorWidth = 0, monitorHeight = 0;
    displayAreaSize(monitorWidth, monitorHeight);
    placeShowPictureOn(monitorWidth, monitorHeight);
}

// The base is the launcher's choice (800 x 600 in low quality), not the
// display's present size, which a monitor of another shape has widened.
void placeShowPictureOn(int monitorWidth, int monitorHeight) {
    int baseWidth = show.lowQuality ? lowQualityWidth : designWidth;
    int baseHeight = show.lowQuality ? lowQualityHeight : designHeight;
    int movieWidth = 0, movieHeight = 0;
    movieDisplaySize(mainMovie, movieWidth, movieHeight);
    takePictureShape(
        fitPicture(baseWidth, baseHeight, movieWidth, movieHeight, monitorWidth, monitorHeight));
    placeMainMovie();
    int introWidth = 0, introHeight = 0;
    movieDisplaySize(introMovie, introWidth, introHeight);
    PictureShape intro =
        fitWithin(0, 0, show.screenWidth, show.screenHeight, introWidth, introHeight);
    moviePlace(introMovie, intro.x, intro.y, intro.width, intro.height);
}
