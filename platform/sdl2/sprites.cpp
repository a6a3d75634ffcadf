#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sdl2/sdl_display.h"
#include "platform/sdl2/sdl_images.h"
#include "platform/sprites.h"

// 3D sprites are blended on the CPU into a copy of the display's picture kept
// at 8 fractional bits per channel, and the rounded result is written to the
// picture when the pass ends. Blending many passes at a low alpha in 8-bit
// channels stops short of the colour blended towards (at alpha 8 the last
// steps round away, up to 15 levels on a GPU and far more in SDL's software
// blitter); with the extra bits the picture reaches it. It also keeps a pass
// of 1420 sprites cheap where the GPU is emulated in software.
namespace {

// A sprite is drawn into on its surface; its 3D pixels are made from the
// surface with the transparent colour that was in force when it was made.
struct Sprite {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr; // the display it was made on
    uint32_t key = 0;                 // transparent colour, 0xRRGGBB
    bool has3d = false;
    bool stale = false;           // drawn into since the 3D pixels were made
    bool opaque = false;          // no pixel of the transparent colour
    std::vector<uint16_t> colour; // r, g, b per pixel, 8.8 fixed point
    std::vector<uint8_t> shown;   // 0 where the pixel is of the transparent colour
    int width = 0, height = 0;    // display size of the 3D sprite
};

// The display's picture while 3D passes draw into it.
struct Picture {
    SDL_Renderer* renderer = nullptr; // null: not read from the display yet
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::vector<uint16_t> channels; // r, g, b per pixel, 8.8 fixed point
    std::vector<uint32_t> rounded;  // the picture as written to the display
};

std::vector<Sprite> sprites; // by number
uint32_t transparentKey = 0x000000;
int drawingSprite = -1; // the sprite whose surface is being drawn into
bool inPass = false;
Picture picture;

// A sprite of a display that has since closed is gone with it.
Sprite* findSprite(int sprite) {
    if (sprite < 0 || sprite >= static_cast<int>(sprites.size())) return nullptr;
    Sprite& s = sprites[sprite];
    if (!s.surface || s.renderer != sdlDisplayRenderer()) return nullptr;
    return &s;
}

// Pixels of exactly the key colour become fully transparent, all others opaque.
void makePixels(Sprite& s) {
    const int w = s.surface->w, h = s.surface->h;
    s.colour.resize(static_cast<size_t>(w) * h * 3);
    s.shown.resize(static_cast<size_t>(w) * h);
    s.opaque = true;
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.surface->pixels) +
                                              static_cast<size_t>(y) * s.surface->pitch);
        size_t i = static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, ++i) {
            uint32_t rgb = row[x] & 0xFFFFFFu;
            s.colour[i * 3] = static_cast<uint16_t>((rgb >> 16) << 8);
            s.colour[i * 3 + 1] = static_cast<uint16_t>(((rgb >> 8) & 0xFF) << 8);
            s.colour[i * 3 + 2] = static_cast<uint16_t>((rgb & 0xFF) << 8);
            s.shown[i] = rgb != s.key;
            if (rgb == s.key) s.opaque = false;
        }
    }
    s.stale = false;
}

void destroySprite(Sprite& s) {
    if (s.surface) SDL_FreeSurface(s.surface);
    s = Sprite{}; // also frees the 3D pixels
}

// Reads the display's picture once per display, so passes go on from what it shows.
bool readPicture(SDL_Renderer* renderer, SDL_Texture* texture) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return false;
    picture.rounded.assign(static_cast<size_t>(w) * h, 0xFF000000u);
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, texture) == 0)
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture.rounded.data(),
                             w * 4);
    SDL_SetRenderTarget(renderer, before);
    picture.channels.resize(picture.rounded.size() * 3);
    for (size_t i = 0; i < picture.rounded.size(); ++i) {
        uint32_t p = picture.rounded[i];
        picture.channels[i * 3] = static_cast<uint16_t>(((p >> 16) & 0xFF) << 8);
        picture.channels[i * 3 + 1] = static_cast<uint16_t>(((p >> 8) & 0xFF) << 8);
        picture.channels[i * 3 + 2] = static_cast<uint16_t>((p & 0xFF) << 8);
    }
    picture.renderer = renderer;
    picture.texture = texture;
    picture.width = w;
    picture.height = h;
    return true;
}

// channel + (colour - channel) * alpha / 255 on 8.8 fixed-point channels. The
// result is cut towards the old value, so a blend stops within 1/8 of a level
// of the colour. Written per channel so that the compiler can vectorise it.
void blendOpaqueRow(uint16_t* out, const uint16_t* colour, int channels, float weight) {
    for (int i = 0; i < channels; ++i) {
        float c = out[i];
        out[i] = static_cast<uint16_t>(c + (static_cast<float>(colour[i]) - c) * weight);
    }
}

// A scaled or partly transparent sprite: source pixel by pixel.
void blendRow(uint16_t* out, const Sprite& s, size_t rowStart, int firstX, int count, int step16,
              float weight) {
    int sx = firstX << 16; // source column in 16.16 fixed point
    for (int i = 0; i < count; ++i, out += 3, sx += step16) {
        size_t p = rowStart + (sx >> 16);
        if (s.shown[p]) blendOpaqueRow(out, &s.colour[p * 3], 3, weight);
    }
}

// The sprite's pixels scaled to its display size (nearest pixel), clipped to the picture.
void blendSprite(const Sprite& s, int x, int y, int alpha) {
    const int sw = s.surface->w, sh = s.surface->h;
    const int x0 = std::max(x, 0), x1 = std::min(x + s.width, picture.width);
    const int y0 = std::max(y, 0), y1 = std::min(y + s.height, picture.height);
    if (x0 >= x1 || y0 >= y1) return;
    const float weight = alpha / 255.0f;
    const int stepX = static_cast<int>((static_cast<int64_t>(sw) << 16) / s.width);
    const int firstX = static_cast<int>(static_cast<int64_t>(x0 - x) * sw / s.width);
    for (int py = y0; py < y1; ++py) {
        int sy = static_cast<int>(static_cast<int64_t>(py - y) * sh / s.height);
        size_t rowStart = static_cast<size_t>(sy) * sw;
        uint16_t* out =
            picture.channels.data() + (static_cast<size_t>(py) * picture.width + x0) * 3;
        if (s.opaque && sw == s.width)
            blendOpaqueRow(out, &s.colour[(rowStart + firstX) * 3], (x1 - x0) * 3, weight);
        else
            blendRow(out, s, rowStart, firstX, x1 - x0, stepX, weight);
    }
}

void writePicture() {
    const size_t count = picture.rounded.size();
    for (size_t i = 0; i < count; ++i) {
        const uint16_t* c = picture.channels.data() + i * 3;
        uint32_t r = std::min((c[0] + 128u) >> 8, 255u);
        uint32_t g = std::min((c[1] + 128u) >> 8, 255u);
        uint32_t b = std::min((c[2] + 128u) >> 8, 255u);
        picture.rounded[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    SDL_UpdateTexture(picture.texture, nullptr, picture.rounded.data(), picture.width * 4);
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
    SDL_Renderer* renderer = sdlDisplayRenderer();
    if (sprite < 0 || !renderer) return false;
    if (sprite >= static_cast<int>(sprites.size())) sprites.resize(sprite + 1);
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
    Sprite* s = findSprite(sprite);
    if (!s) return false;
    sdlDrawBegin(s->surface);
    drawingSprite = sprite;
    return true;
}

void sdlSpriteDrawEnded(SDL_Surface* target) {
    Sprite* s = findSprite(drawingSprite);
    if (s && s->surface == target) s->stale = true;
    drawingSprite = -1;
}

void spriteRelease(int sprite) {
    Sprite* s = findSprite(sprite);
    if (s) destroySprite(*s);
}

bool sprite3dCreate(int sprite) {
    Sprite* s = findSprite(sprite);
    if (!s) return false;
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
    Sprite* s = findSprite(sprite);
    if (!inPass || !s || !s->has3d) return;
    if (s->stale) makePixels(*s);
    alpha = std::clamp(alpha, 0, 255);
    if (alpha > 0) blendSprite(*s, x, y, alpha);
}

void sprite3dEndPass() {
    if (!inPass) return;
    inPass = false;
    if (picture.renderer == sdlDisplayRenderer() && picture.texture == sdlDisplaySurface())
        writePicture();
}
