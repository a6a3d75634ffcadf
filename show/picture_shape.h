#pragma once

// Where the movie's picture lies on the display. The display keeps the
// monitor's shape; the picture keeps the movie's display aspect and is as
// large as the display allows, centred: pillarboxed beside a narrower movie,
// letterboxed above and below a wider one. Display pixels, y grows downwards.
struct PictureShape {
    int screenWidth = 0, screenHeight = 0;   // the display's logical size
    int x = 0, y = 0, width = 0, height = 0; // the picture on it
};

// The picture is baseHeight rows high (the launcher's display height) and as
// wide as the movie's aspect makes it; the display around it takes the
// monitor's aspect. A 4:3 movie on a 4:3 monitor: the base size, all picture.
// Any size <= 0: the base size, all picture.
PictureShape fitPicture(int baseWidth, int baseHeight, int movieWidth, int movieHeight,
                        int monitorWidth, int monitorHeight);

// A movie of movieWidth x movieHeight as large as it fits within the rectangle
// at (x, y) of width x height, centred; sizes <= 0: the whole rectangle.
PictureShape fitWithin(int x, int y, int width, int height, int movieWidth, int movieHeight);

// ShowState's screen and picture fields from the shape, the display set to its size.
void takePictureShape(const PictureShape& shape);

// The show's display and picture from the talk's loaded movie and the
// monitor (ShowState's screen and picture fields), the display set to it and
// both movies placed: the main movie on the picture, the intro at its own
// shape within the display. Main thread, display open, movies loaded.
void placeShowPicture();
// The same for a monitor of monitorWidth x monitorHeight, the one the display
// has just moved to: a monitor of another shape gets the picture at its size.
void placeShowPictureOn(int monitorWidth, int monitorHeight);
// moviePlace of the main movie on the picture.
void placeMainMovie();
