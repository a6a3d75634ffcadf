#pragma once
// Test control of the fake images and sprites (images.h, sprites.h). Calls are
// logged in the common call log (fake.h), e.g. "spriteCreate 7 24 24",
// "imageDraw 1 0 0 24 24", "spriteRelease 7"; sprite3dDraw is not logged but
// kept per pass below. fake::reset() resets these too. Sprite creation fails
// for the numbers in fake::failures().spriteCreate.
#include <set>
#include <string>
#include <vector>

namespace fake {

struct ImageRecord {
    bool exists = false;
    int width = 0, height = 0;
    bool captured = false;          // made by imageCaptureDesktop
    std::vector<std::string> drawn; // draw calls made into it, e.g. "imageFillRect 0 0 24 24 0 0 0"
};
const ImageRecord& image(int number); // a record with exists false when none
void setDesktopSize(int width,
                    int height); // what imageCaptureDesktop captures; 1024 x 768 at first

struct SpriteRecord {
    bool exists = false;
    int width = 0, height = 0;
    int transparent = 0;            // 0xRRGGBB in force when it was made
    std::vector<std::string> drawn; // draw calls made into it
    bool has3d = false;
    int width3d = 0, height3d = 0; // the 3D sprite's display size
};
const SpriteRecord& sprite(int number); // a record with exists false when none
int transparentColor();                 // the default for sprites made from now on, 0xRRGGBB
std::vector<int> spritesReleased();     // numbers that existed when released, in order

struct SpriteDraw {
    int sprite, x, y, alpha;
};
int passesBegun();                          // sprite3dBeginPass calls that succeeded
const std::vector<SpriteDraw>& passDraws(); // draws of the latest pass begun, in order

// Failure switches besides fake::failures().spriteCreate and sprite3dInit.
struct SpriteFailures {
    bool imageBeginDraw = false;
    std::set<int> spriteBeginDraw; // sprite numbers whose drawing cannot start
    std::set<int> sprite3dCreate;  // sprite numbers with no 3D sprite
    int passesFailing = 0;         // the next this many sprite3dBeginPass calls fail
};
SpriteFailures& spriteFailures();

} // namespace fake
