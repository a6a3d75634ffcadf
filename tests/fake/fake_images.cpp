/*
 * Simulates images without keeping pixels: a record holds the size and a list of the drawing done.
 * Drawing goes through one shared target, which imageBeginDraw points at an image's list, the
 * drawing functions append to and imageEndDraw clears. beginDrawInto lets other files of the fake
 * aim the same target at a list of their own.
 */
#include <map>

#include "platform/images.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"
#include "tests/fake/fake_sprites.h"

// Images as sizes and the draw calls made into them; every call is logged.
namespace {
constexpr int firstDesktopWidth = 1024;
constexpr int firstDesktopHeight = 768;

std::map<int, fake::ImageRecord> images;
int desktopWidth = firstDesktopWidth;
int desktopHeight = firstDesktopHeight;
std::vector<std::string>* drawTarget = nullptr; // the drawn list of the image or sprite drawn into

using fake::internal::record;

std::string args(int a) {
    return " " + std::to_string(a);
}

void drawCall(const std::string& entry) {
    // The log gets the entry in any case; with no draw begun it goes nowhere else.
    record(entry);
    if (drawTarget) drawTarget->push_back(entry);
}
} // namespace

namespace fake {
const ImageRecord& image(int number) {
    // Lets an unknown number yield a valid reference, so imageWidth and imageHeight need no check
    // of their own.
    static const ImageRecord none;
    auto found = images.find(number);
    return found == images.end() ? none : found->second;
}

void setDesktopSize(int width, int height) {
    desktopWidth = width;
    desktopHeight = height;
}

void internal::resetImages() {
    images.clear();
    desktopWidth = firstDesktopWidth;
    desktopHeight = firstDesktopHeight;
    // The target may point into a record that was just cleared, so it must go too.
    drawTarget = nullptr;
}

void internal::beginDrawInto(std::vector<std::string>* drawn) {
    drawTarget = drawn;
}
} // namespace fake

bool imageCreate(int image, int width, int height) {
    record("imageCreate" + args(image) + args(width) + args(height));
    images[image] = fake::ImageRecord{true, width, height, false, {}};
    return true;
}

bool imageCaptureDesktop(int image) {
    record("imageCaptureDesktop" + args(image));
    // The desktop size is copied now; a later setDesktopSize leaves this image as it is. An
    // earlier record under the number is replaced, along with its drawn list.
    images[image] = fake::ImageRecord{true, desktopWidth, desktopHeight, true, {}};
    return true;
}

bool imageCaptureDesktopArea(int image, int x, int y, int width, int height) {
    record("imageCaptureDesktopArea" + args(image) + args(x) + args(y) + args(width) +
           args(height));
    images[image] = fake::ImageRecord{true, width, height, true, {}};
    return true;
}

int imageWidth(int image) {
    return fake::image(image).width;
}
int imageHeight(int image) {
    return fake::image(image).height;
}

bool imageBeginDraw(int image) {
    record("imageBeginDraw" + args(image));
    auto found = images.find(image);
    // A failed begin leaves the previous target in place.
    if (found == images.end() || fake::spriteFailures().imageBeginDraw) return false;
    // Elements of a std::map stay where they are, so the pointer holds while other images are
    // added.
    drawTarget = &found->second.drawn;
    return true;
}

void imageFillRect(int x, int y, int width, int height, int r, int g, int b) {
    drawCall("imageFillRect" + args(x) + args(y) + args(width) + args(height) + args(r) + args(g) +
             args(b));
}

void imageDraw(int image, int x, int y, int width, int height) {
    drawCall("imageDraw" + args(image) + args(x) + args(y) + args(width) + args(height));
}

void imageEndDraw() {
    record("imageEndDraw");
    drawTarget = nullptr;
}
