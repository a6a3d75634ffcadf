#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sdl2/sdl_display.h"
#include "platform/sdl2/sdl_images.h"
#include "platform/sprites.h"

namespace {

// A sprite is drawn into on its surface; its texture is made from the surface
// with the transparent colour that was in force when the sprite was made.
struct Sprite {
    SDL_Surface* surface = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Renderer* renderer = nullptr; // the display it was made on; it dies with it
    uint32_t key = 0;                 // transparent colour, 0xRRGGBB
    bool has3d = false;
    bool stale = false;        // drawn into since the texture was filled
    int width = 0, height = 0; // display size of the 3D sprite
};

std::vector<Sprite> sprites; // by number
uint32_t transparentKey = 0x000000;
std::vector<uint32_t> upload; // scratch for texture uploads, sized by the largest sprite
int drawingSprite = -1;       // the sprite whose surface is being drawn into
bool inPass = false;
SDL_Texture* targetBeforePass = nullptr;

// A sprite of a display that has since closed is gone: its texture went with the renderer.
Sprite* findSprite(int sprite) {
    if (sprite < 0 || sprite >= static_cast<int>(sprites.size())) return nullptr;
    Sprite& s = sprites[sprite];
    if (!s.surface || s.renderer != sdlDisplayRenderer()) return nullptr;
    return &s;
}

// Pixels of exactly the key colour become fully transparent, all others opaque.
bool fillTexture(Sprite& s) {
    const int w = s.surface->w, h = s.surface->h;
    upload.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.surface->pixels) +
                                              static_cast<size_t>(y) * s.surface->pitch);
        uint32_t* out = upload.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = row[x] & 0xFFFFFFu;
            out[x] = rgb == s.key ? rgb : rgb | 0xFF000000u;
        }
    }
    s.stale = false;
    return SDL_UpdateTexture(s.texture, nullptr, upload.data(), w * 4) == 0;
}

void destroySprite(Sprite& s) {
    if (s.texture && s.renderer == sdlDisplayRenderer()) SDL_DestroyTexture(s.texture);
    if (s.surface) SDL_FreeSurface(s.surface);
    s = Sprite{};
}

} // namespace

// Sprites need a renderer that can draw into a texture: the display's picture is one.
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
    Sprite s;
    s.surface = sdlNewOpaqueSurface(width, height);
    if (!s.surface) return false;
    s.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  width, height);
    if (!s.texture) {
        SDL_FreeSurface(s.surface);
        return false;
    }
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    s.renderer = renderer;
    s.key = transparentKey;
    s.width = width;
    s.height = height;
    s.stale = true;
    sprites[sprite] = s;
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
    if (!s || !fillTexture(*s)) return false;
    s->has3d = true;
    return true;
}

void sprite3dSetSize(int sprite, int width, int height) {
    Sprite* s = findSprite(sprite);
    if (!s || !s->has3d) return;
    s->width = width;
    s->height = height;
}

// A pass draws into the display's persistent picture, which is never cleared.
bool sprite3dBeginPass() {
    SDL_Renderer* renderer = sdlDisplayRenderer();
    SDL_Texture* picture = sdlDisplaySurface();
    if (inPass || !renderer || !picture) return false;
    targetBeforePass = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, picture) != 0) return false;
    inPass = true;
    return true;
}

void sprite3dDraw(int sprite, int x, int y, int alpha) {
    Sprite* s = findSprite(sprite);
    if (!inPass || !s || !s->has3d) return;
    if (s->stale) fillTexture(*s);
    SDL_SetTextureAlphaMod(s->texture, static_cast<Uint8>(std::clamp(alpha, 0, 255)));
    SDL_Rect rect{x, y, s->width, s->height};
    SDL_RenderCopy(s->renderer, s->texture, nullptr, &rect);
}

void sprite3dEndPass() {
    SDL_Renderer* renderer = sdlDisplayRenderer();
    if (!inPass) return;
    inPass = false;
    if (renderer) SDL_SetRenderTarget(renderer, targetBeforePass);
}
