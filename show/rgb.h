#pragma once

// A colour of the show's own drawing (the console, the mark strip): 0-255 each.
struct Rgb {
    int r, g, b;
};
