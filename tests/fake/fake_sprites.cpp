#include <map>

#include "platform/sprites.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

// Sprites as existence flags; every call is recorded in the log.
namespace {
struct Sprite {
    bool has3d = false;
};
std::map<int, Sprite> sprites;
bool passOpen = false;

using fake::internal::record;

std::string args(int a) {
    return " " + std::to_string(a);
}
} // namespace

namespace fake::internal {
void resetSprites() {
    sprites.clear();
    passOpen = false;
}
} // namespace fake::internal

bool sprite3dInit() {
    record("sprite3dInit");
    return !fake::failures().sprite3dInit;
}

void spriteSetTransparentColor(int r, int g, int b) {
    record("spriteSetTransparentColor" + args(r) + args(g) + args(b));
}

bool spriteCreate(int sprite, int width, int height) {
    record("spriteCreate" + args(sprite) + args(width) + args(height));
    if (fake::failures().spriteCreate.count(sprite)) return false;
    sprites[sprite] = Sprite{};
    return true;
}

bool spriteBeginDraw(int sprite) {
    record("spriteBeginDraw" + args(sprite));
    return sprites.count(sprite) > 0;
}

void spriteRelease(int sprite) {
    record("spriteRelease" + args(sprite));
    sprites.erase(sprite);
}

bool sprite3dCreate(int sprite) {
    record("sprite3dCreate" + args(sprite));
    auto found = sprites.find(sprite);
    if (found == sprites.end()) return false;
    found->second.has3d = true;
    return true;
}

void sprite3dSetSize(int sprite, int width, int height) {
    record("sprite3dSetSize" + args(sprite) + args(width) + args(height));
}

bool sprite3dBeginPass() {
    record("sprite3dBeginPass");
    passOpen = true;
    return true;
}

void sprite3dDraw(int sprite, int x, int y, int alpha) {
    record("sprite3dDraw" + args(sprite) + args(x) + args(y) + args(alpha));
}

void sprite3dEndPass() {
    record("sprite3dEndPass");
    passOpen = false;
}
