#include <cstring>
#include <vector>

#include "platform/design_size.h"
#include "platform/desktop_capture.h"
#include "platform/images.h"
#include "platform/sdl2/sdl_images.h"

namespace {

std::vector<SDL_Surface*> images; // by number; null: none
SDL_Surface* drawTarget = nullptr;

void freeImage(int image) {
    if (image < static_cast<int>(images.size()) && images[image]) {
        SDL_FreeSurface(images[image]);
        images[image] = nullptr;
    }
}

} // namespace

SDL_Surface* sdlImageSurface(int image) {
    if (image < 0 || image >= static_cast<int>(images.size())) return nullptr;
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
    SDL_Surface* s = sdlNewOpaqueSurface(width, height);
    if (!s) return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    pixels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
    return sdlImageAdopt(image, s);
}

int imageWidth(int image) {
    SDL_Surface* s = sdlImageSurface(image);
    return s ? s->w : 0;
}

int imageHeight(int image) {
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
