/*
 * Holds an in-memory table of sprites that the platform sprite calls change and a test reads back
 * through namespace fake. A number has to pass spriteCreate before drawing into it can begin, and
 * then sprite3dCreate before sprite3dDraw keeps anything. The state is file-wide and outlives a
 * test, so internal::resetSprites must clear it before the next one.
 */
#include <map>

#include "platform/sprites.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"
#include "tests/fake/fake_sprites.h"

// Sprites as records of what was made and drawn; every call but sprite3dDraw
// is logged, and the draws of the latest pass are kept.
namespace {
std::map<int, fake::SpriteRecord> sprites;
int transparent = 0x000000; // black until set
std::vector<int> released;
fake::SpriteFailures failing;
bool passOpen = false;
int passCount = 0;
std::vector<fake::SpriteDraw> draws;

using fake::internal::record;

std::string args(int a) {
    return " " + std::to_string(a);
}

// The pointer stays good while other sprites come and go, since std::map does not move its
// entries; it ends with this sprite's own release.
fake::SpriteRecord* findSprite(int sprite) {
    auto found = sprites.find(sprite);
    return found == sprites.end() ? nullptr : &found->second;
}
} // namespace

namespace fake {
const SpriteRecord& sprite(int number) {
    static const SpriteRecord none;
    const SpriteRecord* s = findSprite(number);
    return s ? *s : none;
}
int transparentColor() {
    return transparent;
}
std::vector<int> spritesReleased() {
    return released;
}
int passesBegun() {
    return passCount;
}
const std::vector<SpriteDraw>& passDraws() {
    return draws;
}
SpriteFailures& spriteFailures() {
    return failing;
}

void internal::resetSprites() {
    sprites.clear();
    transparent = 0x000000;
    released.clear();
    failing = SpriteFailures{};
    passOpen = false;
    passCount = 0;
    draws.clear();
}
} // namespace fake

bool sprite3dInit() {
    record("sprite3dInit");
    return !fake::failures().sprite3dInit;
}

void spriteSetTransparentColor(int r, int g, int b) {
    record("spriteSetTransparentColor" + args(r) + args(g) + args(b));
    // Each part is cut to its low 8 bits: 255, 0, 128 gives 0xFF0080, and 256 would count as 0.
    // The log keeps the numbers as passed.
    transparent = (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

bool spriteCreate(int sprite, int width, int height) {
    record("spriteCreate" + args(sprite) + args(width) + args(height));
    if (fake::failures().spriteCreate.count(sprite)) return false;
    // Creating a number again replaces its whole record, draw lines and 3D sprite included,
    // without an entry in spritesReleased. The colour is copied, so a later
    // spriteSetTransparentColor leaves this sprite alone.
    sprites[sprite] = fake::SpriteRecord{true, width, height, transparent, {}, false, 0, 0};
    return true;
}

bool spriteBeginDraw(int sprite) {
    record("spriteBeginDraw" + args(sprite));
    fake::SpriteRecord* s = findSprite(sprite);
    if (!s || failing.spriteBeginDraw.count(sprite)) return false;
    fake::internal::beginDrawInto(&s->drawn);
    return true;
}

void spriteRelease(int sprite) {
    record("spriteRelease" + args(sprite));
    // An unknown number erases nothing, so a second release is logged but not listed.
    if (sprites.erase(sprite)) released.push_back(sprite);
}

bool sprite3dCreate(int sprite) {
    record("sprite3dCreate" + args(sprite));
    fake::SpriteRecord* s = findSprite(sprite);
    if (!s || failing.sprite3dCreate.count(sprite)) return false;
    s->has3d = true;
    s->width3d = s->width;
    s->height3d = s->height;
    return true;
}

void sprite3dSetSize(int sprite, int width, int height) {
    record("sprite3dSetSize" + args(sprite) + args(width) + args(height));
    fake::SpriteRecord* s = findSprite(sprite);
    if (!s || !s->has3d) return;
    s->width3d = width;
    s->height3d = height;
}

bool sprite3dBeginPass() {
    record("sprite3dBeginPass");
    // With passesFailing at 2, two calls fail and the third succeeds. A failed call leaves the
    // draws and the count as they were.
    if (failing.passesFailing > 0) {
        --failing.passesFailing;
        return false;
    }
    passOpen = true;
    ++passCount;
    // Cleared here and not in sprite3dEndPass, so a test can still read the draws once the pass
    // has ended.
    draws.clear();
    return true;
}

// Only a 3D sprite that exists, drawn inside a pass, leaves a mark.
void sprite3dDraw(int sprite, int x, int y, int alpha) {
    const fake::SpriteRecord* s = findSprite(sprite);
    if (!passOpen || !s || !s->has3d) return;
    draws.push_back(fake::SpriteDraw{sprite, x, y, alpha});
}

void sprite3dEndPass() {
    record("sprite3dEndPass");
    passOpen = false;
}
