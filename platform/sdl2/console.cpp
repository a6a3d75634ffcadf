#include "platform/console.h"

#include "platform/posix/release.h"
#include "platform/sdl2/sdl_console.h"
#include "platform/sdl2/sdl_display.h"
#include "platform/sdl2/sdl_fonts.h"
#include "platform/still_pixels.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The console is a borderless SDL window placed over its monitor, with a
// software renderer: it draws a few lines and one picture when something
// changed, and its present must never wait for a vertical blank (the main loop
// is not paced). Its canvas is scaled to fit the window, centred.
namespace {
constexpr const char* consoleTitle = "Velandor Konsole";
constexpr int maxStillTextures = 128;

// A line of text as rendered. A drawing mostly repeats the lines of the one
// before (only the clock moves each second), so their textures are kept from
// one drawing to the next and only new lines are rendered.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int font = 0, w = 0, h = 0;
    SDL_Color colour{};
    std::string text;
    bool used = false; // by the drawing in progress
};
constexpr int maxTextTextures = 64;

struct OpenConsole {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool drawing = false;
    SDL_Texture* stills[maxStillTextures] = {}; // made from a ready still when first drawn
    TextTexture texts[maxTextTextures];
    int canvasHeight = consoleHeight;
    bool clicked = false; // a left click let go since consoleClickTaken
    int clickX = 0, clickY = 0;
};
OpenConsole console;
bool releaseRegistered = false;

SDL_Texture* stillTexture(int still) {
    if (still < 0 || still >= maxStillTextures) return nullptr;
    if (console.stills[still]) return console.stills[still];
    StillPixels pixels;
    if (!stillPixels(still, pixels)) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(console.renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STATIC, pixels.width, pixels.height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.bgr0, pixels.stride);
    return console.stills[still] = texture;
}

bool sameText(const TextTexture& t, int font, SDL_Color c, const std::string& text) {
    return t.texture && t.font == font && t.colour.r == c.r && t.colour.g == c.g &&
           t.colour.b == c.b && t.text == text;
}

TextTexture* renderText(int font, SDL_Color colour, const std::string& text) {
    TextTexture* free = nullptr;
    for (TextTexture& t : console.texts) {
        if (!t.used && sameText(t, font, colour, text)) return &t;
        if (!t.texture && !free) free = &t;
    }
    TTF_Font* ttf = sdlFont(font);
    if (!free || !ttf) return nullptr;
    SDL_Surface* pixels = TTF_RenderUTF8_Blended(ttf, text.c_str(), colour);
    if (!pixels) return nullptr;
    free->texture = SDL_CreateTextureFromSurface(console.renderer, pixels);
    free->w = pixels->w;
    free->h = pixels->h;
    SDL_FreeSurface(pixels);
    free->font = font;
    free->colour = colour;
    free->text = text;
    return free->texture ? free : nullptr;
}

// Lines the finished drawing did not use are let go.
void dropUnusedTexts() {
    for (TextTexture& t : console.texts) {
        if (t.texture && !t.used) {
            SDL_DestroyTexture(t.texture);
            t = TextTexture{};
        }
        t.used = false;
    }
}

// A window that appears does not take the keyboard from the one that had it.
void keepFocus(SDL_Window* hadFocus) {
    if (!hadFocus) return;
    SDL_PumpEvents();
    SDL_SetWindowInputFocus(hadFocus);
}
} // namespace

bool consoleOpen(int x, int y, int width, int height) {
    if (console.window || !SDL_WasInit(SDL_INIT_VIDEO) || width <= 0 || height <= 0) return false;
    SDL_Window* hadFocus = SDL_GetKeyboardFocus();
    console.window = SDL_CreateWindow(consoleTitle, x, y, width, height,
                                      SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (console.window)
        console.renderer = SDL_CreateRenderer(console.window, -1, SDL_RENDERER_SOFTWARE);
    if (!console.renderer) {
        std::fprintf(stderr, "console: %s\n", SDL_GetError());
        consoleClose();
        return false;
    }
    console.canvasHeight = consoleCanvasHeightFor(width, height);
    SDL_RenderSetLogicalSize(console.renderer, consoleWidth, console.canvasHeight);
    if (!releaseRegistered) processOnExit(consoleClose);
    releaseRegistered = true;
    keepFocus(hadFocus ? hadFocus : sdlDisplayWindow());
    return true;
}

int consoleCanvasHeight() {
    return console.canvasHeight;
}

bool consoleActive() {
    return console.window != nullptr;
}

void consoleClose() {
    if (!console.window) return;
    for (SDL_Texture*& texture : console.stills)
        if (texture) SDL_DestroyTexture(texture);
    for (TextTexture& t : console.texts)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (console.renderer) SDL_DestroyRenderer(console.renderer);
    SDL_DestroyWindow(console.window);
    console = OpenConsole{};
}

bool consoleBeginDraw() {
    if (!console.window) return false;
    console.drawing = true;
    SDL_SetRenderDrawColor(console.renderer, 0, 0, 0, 255);
    SDL_RenderClear(console.renderer);
    return true;
}

void consoleEndDraw() {
    if (!console.drawing) return;
    console.drawing = false;
    SDL_RenderPresent(console.renderer);
    dropUnusedTexts();
}

void consoleFillRect(int x, int y, int width, int height, int r, int g, int b) {
    if (!console.drawing) return;
    SDL_Rect rect{x, y, width, height};
    SDL_SetRenderDrawColor(console.renderer, Uint8(r), Uint8(g), Uint8(b), 255);
    SDL_RenderFillRect(console.renderer, &rect);
}

void consoleDrawText(int x, int y, int font, int r, int g, int b, const std::string& text) {
    if (!console.drawing || text.empty()) return;
    TextTexture* t = renderText(font, SDL_Color{Uint8(r), Uint8(g), Uint8(b), 255}, text);
    if (!t) return;
    t->used = true;
    SDL_Rect where{x, y, t->w, t->h};
    SDL_RenderCopy(console.renderer, t->texture, nullptr, &where);
}

void consoleDrawStill(int still, int x, int y, int width, int height) {
    if (!console.drawing) return;
    SDL_Texture* texture = stillTexture(still);
    int w = 0, h = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0)
        return;
    // At the picture's own shape, as large as the rectangle allows, centred.
    SDL_Rect where{x, y, width, height};
    if (int64_t(w) * height > int64_t(h) * width) {
        where.h = int(int64_t(width) * h / w);
        where.y = y + (height - where.h) / 2;
    } else {
        where.w = int(int64_t(height) * w / h);
        where.x = x + (width - where.w) / 2;
    }
    SDL_RenderCopy(console.renderer, texture, nullptr, &where);
}

SDL_Window* sdlConsoleWindow() {
    return console.window;
}

// SDL gives a renderer's window its mouse positions on the logical canvas.
void sdlConsoleTakeMouse(const SDL_MouseButtonEvent& event) {
    if (!console.window || event.button != SDL_BUTTON_LEFT) return;
    if (event.windowID != SDL_GetWindowID(console.window)) return;
    console.clicked = true;
    console.clickX = event.x;
    console.clickY = event.y;
}

bool consoleClickTaken(int& x, int& y) {
    if (!console.clicked) return false;
    console.clicked = false;
    x = console.clickX;
    y = console.clickY;
    return true;
}
