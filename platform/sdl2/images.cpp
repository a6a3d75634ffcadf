#include <zlib.h>

#include <cstring>
#include <vector>

#include "platform/design_size.h"
#include "platform/desktop_capture.h"
#include "platform/images.h"
#include "platform/sdl2/sdl_images.h"

namespace {

// A desktop snapshot waits for its use (the finale's, at the show's end)
// deflated: a desktop is mostly flat colour, so this keeps a small part of its
// 4 bytes a pixel resident for the whole show (the raw 1024 x 768 picture:
// 3 MiB). Its surface is rebuilt at the first call that needs the pixels.
struct PackedPixels {
    std::vector<uint8_t> bytes; // deflated rows of 0xFFRRGGBB; empty: not packed
    int width = 0, height = 0;
};

std::vector<SDL_Surface*> images; // by number; null: none (or packed)
std::vector<PackedPixels> packed; // by number, beside images
SDL_Surface* drawTarget = nullptr;

PackedPixels* findPacked(int image) {
    if (image < 0 || image >= static_cast<int>(packed.size()) || packed[image].bytes.empty())
        return nullptr;
    return &packed[image];
}

void freeImage(int image) {
    if (image < static_cast<int>(packed.size())) packed[image] = PackedPixels{};
    if (image < static_cast<int>(images.size()) && images[image]) {
        SDL_FreeSurface(images[image]);
        images[image] = nullptr;
    }
}

// False (nothing kept) when deflating fails or saves nothing.
bool packImage(int image, const std::vector<uint32_t>& pixels, int width, int height) {
    uLong rawSize = uLong(pixels.size() * sizeof(uint32_t));
    PackedPixels p{std::vector<uint8_t>(compressBound(rawSize)), width, height};
    uLongf size = uLongf(p.bytes.size());
    if (compress2(p.bytes.data(), &size, reinterpret_cast<const Bytef*>(pixels.data()), rawSize,
                  Z_BEST_SPEED) != Z_OK ||
        size >= rawSize)
        return false;
    p.bytes.resize(size);
    p.bytes.shrink_to_fit();
    if (image >= static_cast<int>(images.size())) images.resize(image + 1, nullptr);
    if (drawTarget == images[image]) drawTarget = nullptr;
    freeImage(image);
    if (image >= static_cast<int>(packed.size())) packed.resize(image + 1);
    packed[image] = std::move(p);
    return true;
}

// The packed image's surface, made now; null (the image then gone) when it cannot be.
SDL_Surface* unpackImage(int image, PackedPixels& p) {
    PackedPixels taken = std::move(p);
    p = PackedPixels{};
    SDL_Surface* s = sdlNewOpaqueSurface(taken.width, taken.height);
    if (!s) return nullptr;
    uLongf size = uLongf(size_t(taken.width) * taken.height * sizeof(uint32_t));
    // Rows of an ARGB8888 surface are width * 4 bytes apart: the rows lie as packed.
    if (s->pitch != taken.width * 4 ||
        uncompress(static_cast<Bytef*>(s->pixels), &size, taken.bytes.data(),
                   uLong(taken.bytes.size())) != Z_OK) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    images[image] = s;
    return s;
}

} // namespace

SDL_Surface* sdlImageSurface(int image) {
    if (image < 0 || image >= static_cast<int>(images.size())) return nullptr;
    if (PackedPixels* p = findPacked(image)) return unpackImage(image, *p);
    return images[image];
}

SDL_Surface* sdlNewOpaqueSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE); // copied as it is when drawn elsewhere
    return s;
}

bool sdlImageAdopt(int image, SDL_Surface* surface) {
    if (image < 0 || !surface) return false;
    if (image >= static_cast<int>(images.size())) images.resize(image + 1, nullptr);
    if (drawTarget == images[image]) drawTarget = nullptr;
    freeImage(image);
    images[image] = surface;
    return true;
}

bool imageCreate(int image, int width, int height) {
    if (image < 0) return false;
    return sdlImageAdopt(image, sdlNewOpaqueSurface(width, height));
}

// Read once at start-up, so the copy through a vector costs nothing per tick.
bool imageCaptureDesktop(int image) {
    return imageCaptureDesktopArea(image, 0, 0, 0, 0);
}

bool imageCaptureDesktopArea(int image, int x, int y, int areaWidth, int areaHeight) {
    if (image < 0) return false;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!desktopCapturePixels(x, y, areaWidth, areaHeight, pixels, width, height))
        return imageCreate(image, designWidth, designHeight); // black stand-in
    if (packImage(image, pixels, width, height)) return true;
    SDL_Surface* s = sdlNewOpaqueSurface(width, height);
    if (!s) return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    pixels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
    return sdlImageAdopt(image, s);
}

int imageWidth(int image) {
    if (const PackedPixels* p = findPacked(image)) return p->width;
    SDL_Surface* s = sdlImageSurface(image);
    return s ? s->w : 0;
}

int imageHeight(int image) {
    if (const PackedPixels* p = findPacked(image)) return p->height;
    SDL_Surface* s = sdlImageSurface(image);
    return s ? s->h : 0;
}

void sdlDrawBegin(SDL_Surface* target) {
    drawTarget = target;
}

SDL_Surface* sdlDrawTarget() {
    return drawTarget;
}

bool imageBeginDraw(int image) {
    SDL_Surface* s = sdlImageSurface(image);
    if (!s) return false;
    sdlDrawBegin(s);
    return true;
}

void imageFillRect(int x, int y, int width, int height, int r, int g, int b) {
    if (!drawTarget) return;
    SDL_Rect rect{x, y, width, height};
    SDL_FillRect(drawTarget, &rect, SDL_MapRGB(drawTarget->format, r, g, b));
}

void imageDraw(int image, int x, int y, int width, int height) {
    SDL_Surface* source = sdlImageSurface(image);
    if (!drawTarget || !source || source == drawTarget) return;
    SDL_Rect rect{x, y, width, height};
    SDL_BlitScaled(source, nullptr, drawTarget, &rect);
}

void imageEndDraw() {
    drawTarget = nullptr;
}
