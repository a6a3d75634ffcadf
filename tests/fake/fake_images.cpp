#include <map>

#include "platform/images.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

// Images as sizes only; drawing calls are recorded in the log.
namespace {
struct ImageSize {
    int width;
    int height;
};
constexpr ImageSize desktopSize{1024, 768};
std::map<int, ImageSize> images;

using fake::internal::record;

std::string args(int a) {
    return " " + std::to_string(a);
}
} // namespace

namespace fake::internal {
void resetImages() {
    images.clear();
}
} // namespace fake::internal

bool imageCreate(int image, int width, int height) {
    record("imageCreate" + args(image) + args(width) + args(height));
    images[image] = ImageSize{width, height};
    return true;
}

bool imageCaptureDesktop(int image) {
    record("imageCaptureDesktop" + args(image));
    images[image] = desktopSize;
    return true;
}

int imageWidth(int image) {
    auto found = images.find(image);
    return found == images.end() ? 0 : found->second.width;
}

int imageHeight(int image) {
    auto found = images.find(image);
    return found == images.end() ? 0 : found->second.height;
}

bool imageBeginDraw(int image) {
    record("imageBeginDraw" + args(image));
    return images.count(image) > 0;
}

void drawFillRect(int x, int y, int width, int height, int r, int g, int b) {
    record("drawFillRect" + args(x) + args(y) + args(width) + args(height) + args(r) + args(g) +
           args(b));
}

void drawImage(int image, int x, int y, int width, int height) {
    record("drawImage" + args(image) + args(x) + args(y) + args(width) + args(height));
}

void drawEnd() {
    record("drawEnd");
}
