#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl2/sdl_blend.h"
#include "platform/sdl2/sdl_cover.h"
#include "platform/sdl2/sdl_display.h"
#include "platform/sdl2/sdl_images.h"
#include "platform/sdl2/sdl_kept.h"
#include "platform/sprites.h"

// 3D sprites are blended on the CPU into a copy of the display's picture kept
// at 8 fractional bits per channel, and the rounded result is written to the
// picture when the pass ends. Blending many passes at a low alpha in 8-bit
// channels stops short of the colour blended towards (at alpha 8 the last
// steps round away, up to 15 levels on a GPU and far more in SDL's software
// blitter); with the extra bits the picture reaches it.
//
// The draws of a pass are recorded and carried out when it ends, band of rows
// by band of rows, each band running every draw in the order drawn: every
// pixel sees the same blends in the same order as if each draw ran at once,
// but a band stays in the processor's cache from the first draw over it to its
// last, and only the rectangle around the pixels that changed goes to the display.
// Pixels that a later draw of the band copies over are skipped (the cover):
// at the explosion's start the tiles hide nearly all of the background.
//
// The pass is bound by the memory it moves, so the picture is kept the way
// that moves least (sdl_kept.h): a copy (alpha 255, the tiles at the start)
// goes straight to the pixels on screen, 4 bytes a pixel and nothing to round;
// the column spans a band's blends cover are widened to 8.8 planes, each on
// its own, and the copies that fall among them run there too, in drawing order.
namespace {

constexpr int planes = 3;    // red, green, blue
constexpr int bandRows = 16; // 1024 pixels x 16 rows: 64 KiB on screen, 48 KiB of fractions
// The widest band whose blends' spans are widened as one, gaps and all: 16
// rows of three 8.8 planes, 192 KiB.
constexpr int joinedColumnsAtMost = 2048;
constexpr int packedFrom = 32; // pixels: a copy on screen this wide goes from the packed pixels

// A sprite's 3D pixels, at the size of its surface. Sprites whose pixels are
// the same share one copy: the finale's tiles are one picture 1419 times, and
// one copy of it stays in the cache where 1419 would be read from memory each
// pass (2.4 MB).
struct SpritePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> colour[planes]; // levels per pixel
    std::vector<uint8_t> shown;          // 0 where the pixel is of the transparent colour
    // ARGB8888 of alpha 255, made when first copied on screen: a copy then
    // compares and writes whole pixels, as memcmp and memcpy do.
    mutable std::vector<uint32_t> packed;
};

// A sprite is drawn into on its surface; its 3D pixels are made from the
// surface with the transparent colour that was in force when it was made.
struct Sprite {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr; // the display it was made on
    uint32_t key = 0;                 // transparent colour, 0xRRGGBB
    bool has3d = false;
    bool stale = false;                         // drawn into since the 3D pixels were made
    bool opaque = false;                        // no pixel of the transparent colour
    bool released = false;                      // released during a pass that still draws it
    std::shared_ptr<const SpritePixels> pixels; // null until the 3D pixels are made
    int width = 0, height = 0;                  // display size of the 3D sprite
};

// The display whose picture the passes keep (sdl_kept.h).
struct Picture {
    SDL_Renderer* renderer = nullptr; // null: not read from the display yet
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

// One draw of the pass, carried out when the pass ends: where the sprite's
// top-left corner lies and the part of the picture it covers.
struct Draw {
    int sprite, x, y, alpha;
    int left, top, right, bottom; // clipped to the picture; not empty
};

std::vector<Sprite> sprites;                                 // by number
std::vector<std::shared_ptr<const SpritePixels>> pixelsMade; // each held by some sprite
uint32_t transparentKey = 0x000000;
int drawingSprite = -1;                // the sprite whose surface a drawing began on
SDL_Surface* drawingSurface = nullptr; // its surface then
bool inPass = false;
Picture picture;
std::vector<Draw> draws;                 // this pass's, in order; capacities kept between passes
std::vector<std::vector<int>> bandDraws; // per band of rows: indices into draws, in order
std::vector<int> releasedLate;           // sprites released during the pass, freed when it ends
std::vector<CoverDraw> bandCover;        // one band's draws as the cover sees them
std::vector<int> bandDrawn;              // their indices into draws
std::vector<CoverPart> bandParts;        // their visible parts, in the order they run
struct Span {
    int left, right; // columns [left, right)
    bool operator<(const Span& other) const { return left < other.left; }
};
std::vector<Span> bandSpans; // the columns the band's blends cover, disjoint, left to right

// A sprite of a display that has since closed is gone with it.
Sprite* findSprite(int sprite) {
    if (sprite < 0 || sprite >= static_cast<int>(sprites.size())) return nullptr;
    Sprite& s = sprites[sprite];
    if (!s.surface || s.released || s.renderer != sdlDisplayRenderer()) return nullptr;
    return &s;
}

uint8_t level(uint32_t argb, int plane) {
    return static_cast<uint8_t>(argb >> (16 - 8 * plane));
}

bool samePixels(const SpritePixels& a, const SpritePixels& b) {
    return a.width == b.width && a.height == b.height && a.shown == b.shown &&
           a.colour[0] == b.colour[0] && a.colour[1] == b.colour[1] && a.colour[2] == b.colour[2];
}

// The pixels made, or the same pixels that a sprite already holds.
std::shared_ptr<const SpritePixels> sharedPixels(std::shared_ptr<const SpritePixels> made) {
    std::erase_if(pixelsMade, [](const auto& p) { return p.use_count() == 1; }); // no sprite's
    for (const auto& p : pixelsMade)
        if (samePixels(*p, *made)) return p;
    pixelsMade.push_back(made);
    return made;
}

// Pixels of exactly the key colour become fully transparent, all others opaque.
void makePixels(Sprite& s) {
    const int w = s.surface->w, h = s.surface->h;
    auto made = std::make_shared<SpritePixels>();
    made->width = w;
    made->height = h;
    for (auto& plane : made->colour)
        plane.resize(static_cast<size_t>(w) * h);
    made->shown.resize(static_cast<size_t>(w) * h);
    s.opaque = true;
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.surface->pixels) +
                                              static_cast<size_t>(y) * s.surface->pitch);
        size_t i = static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, ++i) {
            uint32_t rgb = row[x] & 0xFFFFFFu;
            for (int p = 0; p < planes; ++p)
                made->colour[p][i] = level(rgb, p);
            made->shown[i] = rgb != s.key;
            if (rgb == s.key) s.opaque = false;
        }
    }
    s.pixels = sharedPixels(std::move(made));
    s.stale = false;
}

// A drawing into a sprite ends with imageEndDraw, which knows no sprites: the
// sprite is marked drawn into at the first sprite call after its surface stopped
// being the drawing target. Every call that makes, reads or replaces a sprite's
// pixels settles this first.
void settleDrawing() {
    if (drawingSprite < 0 || sdlDrawTarget() == drawingSurface) return;
    Sprite* s = findSprite(drawingSprite);
    if (s && s->surface == drawingSurface) s->stale = true;
    drawingSprite = -1;
    drawingSurface = nullptr;
}

void destroySprite(Sprite& s) {
    if (s.surface) SDL_FreeSurface(s.surface);
    s = Sprite{}; // also frees the 3D pixels
}

// Reads the display's picture once per display, so passes go on from what it shows.
bool readPicture(SDL_Renderer* renderer, SDL_Texture* texture) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return false;
    uint32_t* pixels = keptStart(w, h, bandRows);
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, texture) == 0)
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, w * 4);
    SDL_SetRenderTarget(renderer, before);
    bandDraws.resize(static_cast<size_t>((h + bandRows - 1) / bandRows));
    picture.renderer = renderer;
    picture.texture = texture;
    picture.width = w;
    picture.height = h;
    return true;
}

// count pixels of the sprite from source pixel from, all shown, onto out.
void blendRun(uint16_t* const out[planes], const Sprite& s, size_t from, int count, int alpha) {
    const uint8_t* const colour[planes] = {&s.pixels->colour[0][from], &s.pixels->colour[1][from],
                                           &s.pixels->colour[2][from]};
    blendPlanesRun(out, colour, count, alpha);
}

// A scaled or partly transparent sprite: source pixel by pixel.
void blendPixels(uint16_t* const out[planes], const Sprite& s, size_t rowStart, int firstX16,
                 int count, int step16, int alpha) {
    int sx = firstX16; // source column in 16.16 fixed point
    for (int i = 0; i < count; ++i, sx += step16) {
        size_t from = rowStart + (sx >> 16);
        if (!s.pixels->shown[from]) continue;
        uint16_t* const at[planes] = {out[0] + i, out[1] + i, out[2] + i};
        blendRun(at, s, from, 1, alpha);
    }
}

uint16_t* const* widenedAt(int x, int y, uint16_t* out[planes]) {
    for (int p = 0; p < planes; ++p)
        out[p] = keptWidenedAt(p, x, y);
    return out;
}

// An opaque sprite at its own size: plane by plane, each row of the part in
// turn, so one plane's rows are written one after another (copied at alpha
// 255). Channels of different planes never meet, so the order changes nothing.
void runOwnSize(const Sprite& s, const Draw& d, const CoverPart& part) {
    const int count = part.right - part.left, sw = s.surface->w;
    const uint16_t weight = d.alpha == 255 ? 0 : blendWeight(d.alpha);
    for (int p = 0; p < planes; ++p) {
        const uint8_t* from =
            &s.pixels->colour[p][static_cast<size_t>(part.top - d.y) * sw + (part.left - d.x)];
        for (int py = part.top; py < part.bottom; ++py, from += sw) {
            if (d.alpha == 255)
                copyPlaneRun(keptWidenedAt(p, part.left, py), from, count);
            else
                blendPlaneRun(keptWidenedAt(p, part.left, py), from, count, weight);
        }
    }
}

// The draw's part within rows [top, bottom) and columns [left, right): the
// sprite's pixels scaled to its display size (nearest pixel), or at its own
// size and opaque, whole runs. A part picks the same source pixels as the
// whole draw would at its columns.
void blendSprite(const Sprite& s, const Draw& d, const CoverPart& part) {
    const int sw = s.surface->w, sh = s.surface->h, count = part.right - part.left;
    const bool ownSize = sw == s.width && sh == s.height;
    if (ownSize && s.opaque) {
        runOwnSize(s, d, part);
        return;
    }
    const int stepX = static_cast<int>((static_cast<int64_t>(sw) << 16) / s.width);
    const int drawFirstX = static_cast<int>(static_cast<int64_t>(d.left - d.x) * sw / s.width);
    const int skipped = part.left - d.left; // columns of the draw left of the part
    uint16_t* out[planes];
    for (int py = part.top; py < part.bottom; ++py) {
        int sy =
            ownSize ? py - d.y : static_cast<int>(static_cast<int64_t>(py - d.y) * sh / s.height);
        size_t rowStart = static_cast<size_t>(sy) * sw;
        blendPixels(widenedAt(part.left, py, out), s, rowStart,
                    (drawFirstX << 16) + skipped * stepX, count, stepX, d.alpha);
    }
}

void recordDraw(const Sprite& s, int sprite, int x, int y, int alpha) {
    Draw d{sprite,
           x,
           y,
           alpha,
           std::max(x, 0),
           std::max(y, 0),
           std::min(x + s.width, picture.width),
           std::min(y + s.height, picture.height)};
    if (d.left >= d.right || d.top >= d.bottom) return;
    for (int band = d.top / bandRows; band * bandRows < d.bottom; ++band)
        bandDraws[band].push_back(static_cast<int>(draws.size()));
    draws.push_back(d);
}

// Part of an opaque sprite at its own size at alpha 255 (the tiles at the
// start) outside the widened rectangle: its levels go straight to the rounded
// picture, row by row.
void copyPackedOnScreen(const Sprite& s, const Draw& d, const CoverPart& part) {
    const int count = part.right - part.left, sw = s.surface->w;
    const SpritePixels& pixels = *s.pixels;
    if (pixels.packed.empty()) {
        pixels.packed.resize(pixels.shown.size());
        for (size_t i = 0; i < pixels.packed.size(); ++i)
            pixels.packed[i] = 0xFF000000u | uint32_t(pixels.colour[0][i]) << 16 |
                               uint32_t(pixels.colour[1][i]) << 8 | pixels.colour[2][i];
    }
    size_t from = static_cast<size_t>(part.top - d.y) * sw + (part.left - d.x);
    for (int y = part.top; y < part.bottom; ++y, from += sw)
        keptCopyPixels(y, part.left, &pixels.packed[from], count);
}

// Short rows (the tiles at 1024 x 768, 24 pixels) from the planes, eight
// pixels a step inline; longer ones (68 at 3840 x 2160) packed, compared by
// memcmp, whose wider steps were measured faster there.
void copyOnScreen(const Sprite& s, const Draw& d, const CoverPart& part) {
    const int count = part.right - part.left, sw = s.surface->w;
    if (count >= packedFrom) {
        copyPackedOnScreen(s, d, part);
        return;
    }
    size_t from = static_cast<size_t>(part.top - d.y) * sw + (part.left - d.x);
    for (int y = part.top; y < part.bottom; ++y, from += sw)
        keptCopyRow(y, part.left, &s.pixels->colour[0][from], &s.pixels->colour[1][from],
                    &s.pixels->colour[2][from], count);
}

bool copiesWhole(const Sprite& s, const Draw& d) {
    return d.alpha == 255 && s.opaque && s.surface->w == s.width && s.surface->h == s.height;
}

CoverPart columns(const CoverPart& part, int left, int right) {
    return CoverPart{part.draw, std::max(part.left, left), part.top, std::min(part.right, right),
                     part.bottom};
}

// The column spans that the band's blends cover, left to right: each blend's
// columns, joined where they meet or overlap. Beside a pillarboxed picture the
// background's blend runs in two strips, and at 4K the tiles' copies between
// them go straight on screen; where the band's planes from the first span to
// the last stay in the cache (1920 columns), copying the tiles there and
// comparing whole rows when narrowing was measured faster, so it is one span.
void blendSpans() {
    bandSpans.clear();
    for (const CoverPart& part : bandParts) {
        const Draw& d = draws[bandDrawn[part.draw]];
        if (!copiesWhole(sprites[d.sprite], d)) bandSpans.push_back({part.left, part.right});
    }
    std::sort(bandSpans.begin(), bandSpans.end());
    size_t joined = 0;
    for (const Span& span : bandSpans) {
        if (joined > 0 && span.left <= bandSpans[joined - 1].right)
            bandSpans[joined - 1].right = std::max(bandSpans[joined - 1].right, span.right);
        else
            bandSpans[joined++] = span;
    }
    bandSpans.resize(joined);
    if (joined > 1 && bandSpans.back().right - bandSpans.front().left <= joinedColumnsAtMost)
        bandSpans = {Span{bandSpans.front().left, bandSpans.back().right}};
}

// The parts' columns within [left, right), widened to 8.8 planes: blends and
// copies alike run there, in drawing order.
void runWidened(int top, int bottom, int left, int right) {
    keptWiden(left, top, right, bottom);
    for (const CoverPart& part : bandParts) {
        const CoverPart piece = columns(part, left, right);
        if (piece.left >= piece.right) continue;
        const Draw& d = draws[bandDrawn[part.draw]];
        const Sprite& s = sprites[d.sprite];
        if (copiesWhole(s, d))
            runOwnSize(s, d, piece);
        else
            blendSprite(s, d, piece);
    }
    keptNarrow();
}

// The copies' columns outside every span go straight on screen; only copies lie there.
void runOnScreen() {
    for (const CoverPart& part : bandParts) {
        const Draw& d = draws[bandDrawn[part.draw]];
        const Sprite& s = sprites[d.sprite];
        if (!copiesWhole(s, d)) continue;
        int from = part.left;
        for (const Span& span : bandSpans) {
            if (span.left >= part.right) break;
            const CoverPart piece = columns(part, from, span.left);
            if (piece.left < piece.right) copyOnScreen(s, d, piece);
            from = std::max(from, span.right);
        }
        const CoverPart rest = columns(part, from, part.right);
        if (rest.left < rest.right) copyOnScreen(s, d, rest);
    }
}

// Runs the visible parts of a band's draws.
void runBand(int band, int top, int bottom) {
    bandCover.clear();
    bandDrawn.clear();
    for (int i : bandDraws[band]) {
        const Draw& d = draws[i];
        const Sprite& s = sprites[d.sprite];
        if (!s.surface) continue;
        bandCover.push_back(
            CoverDraw{d.left, d.top, d.right, d.bottom, d.alpha == 255 && s.opaque});
        bandDrawn.push_back(i);
    }
    bandDraws[band].clear();
    coverVisibleParts(bandCover, top, bottom, bandParts);
    blendSpans();
    for (const Span& span : bandSpans)
        runWidened(top, bottom, span.left, span.right);
    runOnScreen();
}

// Runs the recorded draws band by band.
void runDraws() {
    for (int top = 0, band = 0; top < picture.height; top += bandRows, ++band)
        runBand(band, top, std::min(top + bandRows, picture.height));
    draws.clear();
}

// Before a sprite's 3D pixels change or go, the draws recorded with them are done.
void finishDrawsOf(int sprite) {
    if (std::any_of(draws.begin(), draws.end(),
                    [sprite](const Draw& d) { return d.sprite == sprite; }))
        runDraws();
}

void freeReleasedLate() {
    for (int sprite : releasedLate)
        destroySprite(sprites[sprite]);
    releasedLate.clear();
}

} // namespace

// 3D sprites need the display's persistent picture, a texture the renderer draws into.
bool sprite3dInit() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE))
            return true;
    }
    return false;
}

void spriteSetTransparentColor(int r, int g, int b) {
    transparentKey = (static_cast<uint32_t>(r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

bool spriteCreate(int sprite, int width, int height) {
    settleDrawing();
    SDL_Renderer* renderer = sdlDisplayRenderer();
    if (sprite < 0 || !renderer) return false;
    if (sprite >= static_cast<int>(sprites.size())) sprites.resize(sprite + 1);
    finishDrawsOf(sprite);
    destroySprite(sprites[sprite]);
    Sprite& s = sprites[sprite];
    s.surface = sdlNewOpaqueSurface(width, height);
    if (!s.surface) return false;
    s.renderer = renderer;
    s.key = transparentKey;
    s.width = width;
    s.height = height;
    s.stale = true;
    return true;
}

bool spriteBeginDraw(int sprite) {
    settleDrawing();
    Sprite* s = findSprite(sprite);
    if (!s) return false;
    sdlDrawBegin(s->surface);
    drawingSprite = sprite;
    drawingSurface = s->surface;
    return true;
}

// A sprite drawn in the running pass keeps its pixels until the pass ends.
void spriteRelease(int sprite) {
    settleDrawing();
    Sprite* s = findSprite(sprite);
    if (!s) return;
    if (!inPass) {
        destroySprite(*s);
        return;
    }
    s->released = true;
    releasedLate.push_back(sprite);
}

bool sprite3dCreate(int sprite) {
    settleDrawing();
    Sprite* s = findSprite(sprite);
    if (!s) return false;
    finishDrawsOf(sprite);
    makePixels(*s);
    s->has3d = true;
    return true;
}

void sprite3dSetSize(int sprite, int width, int height) {
    Sprite* s = findSprite(sprite);
    if (!s || !s->has3d || width <= 0 || height <= 0) return;
    s->width = width;
    s->height = height;
}

bool sprite3dBeginPass() {
    SDL_Renderer* renderer = sdlDisplayRenderer();
    SDL_Texture* texture = sdlDisplaySurface();
    if (inPass || !renderer || !texture) return false;
    bool known = picture.renderer == renderer && picture.texture == texture;
    if (!known && !readPicture(renderer, texture)) return false;
    inPass = true;
    return true;
}

void sprite3dDraw(int sprite, int x, int y, int alpha) {
    settleDrawing();
    Sprite* s = findSprite(sprite);
    if (!inPass || !s || !s->has3d) return;
    if (s->stale) {
        finishDrawsOf(sprite);
        makePixels(*s);
    }
    alpha = std::clamp(alpha, 0, 255);
    if (alpha > 0) recordDraw(*s, sprite, x, y, alpha);
}

void sprite3dEndPass() {
    if (!inPass) return;
    inPass = false;
    runDraws();
    freeReleasedLate();
    const KeptChange changed = keptTakeChange();
    if (picture.renderer == sdlDisplayRenderer() && picture.texture == sdlDisplaySurface())
        sdlDisplayUpdate(keptPixels(),
                         SDL_Rect{changed.left, changed.top, changed.right - changed.left,
                                  changed.bottom - changed.top});
}
