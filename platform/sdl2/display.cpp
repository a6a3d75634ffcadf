#include "platform/display.h"
#include "platform/design_size.h"

#include "platform/posix/release.h"
#include "platform/sdl2/present_pace.h"
#include "platform/sdl2/sdl_display.h"
#include "platform/sdl2/sdl_fonts.h"
#include "platform/sdl2/sdl_shm.h"
#include "platform/x11/x11_direct.h"
#include "platform/x11/x11_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// The display is one SDL window, full screen on the desktop's current mode (the
// monitor's mode is never switched), with a renderer and a persistent drawing
// surface at the logical size. Movies play in child X windows of it.
namespace {
struct OpenDisplay { // the open display
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* surface = nullptr;
    int width = 0; // logical size
    int height = 0;
    _XDisplay* x11 = nullptr;
    unsigned long x11Window = 0;
    unsigned long blackWindow = 0; // child over the movies while the display is black
    bool cpuPresent = false;       // no GPU presents: the picture may go through shared memory
    bool cpuPicture = false;       // the 3D passes have written the surface since it opened
    SDL_Rect pending{};            // changed since the last shared-memory present; empty: w 0
};
OpenDisplay display;
bool videoReady = false;
SDL_Rect chosenArea{0, 0, 0, 0}; // desktop pixels; empty: the first screen's bounds

// One line of text of a drawing, as drawn.
struct TextLine {
    int x, y, font, mode;
    SDL_Color text, back;
    std::string utf8;
};
constexpr int maxLines = 32;

struct TextDrawing {
    bool drawing = false;
    int mode = 0;
    int font = 0;
    SDL_Color text{255, 255, 255, 255};
    SDL_Color back{0, 0, 0, 255};
    TextLine lines[maxLines]; // this drawing's lines
    int lineCount = 0;
    TextLine shown[maxLines]; // the lines drawn last, on the surface and over the movies
    int shownCount = 0;
    int overlayVersion = 0;
    std::string overlayAss;
    bool filled = false; // this drawing filled a rectangle: its lines are drawn again over it
};
TextDrawing draw;
void (*overlayListener)() = nullptr;
void (*closeListener)() = nullptr;
void (*moveListener)() = nullptr;

void overlayChanged() {
    ++draw.overlayVersion;
    if (overlayListener) overlayListener();
}

bool sameLine(const TextLine& a, const TextLine& b) {
    auto sameColor = [](SDL_Color c, SDL_Color d) {
        return c.r == d.r && c.g == d.g && c.b == d.b;
    };
    return a.x == b.x && a.y == b.y && a.font == b.font && a.mode == b.mode &&
           sameColor(a.text, b.text) && sameColor(a.back, b.back) && a.utf8 == b.utf8;
}

void releaseVideo() {
    displayClose();
    if (videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoReady = false;
}

void readX11Handles() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(display.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display.x11 = info.info.x11.display;
        display.x11Window = info.info.x11.window;
    }
}

// Without direct rendering (DRI) on the X server (Xvfb, a remote display) an
// OpenGL renderer is a software rasteriser that copies the window to the
// server as SDL's software renderer does, at the cost of loading LLVM (some
// 50 MiB resident) and compiling its shaders at start-up. A renderer named by
// SDL's hint is taken as it is.
bool directRendering() {
    return !display.x11 || SDL_GetHint(SDL_HINT_RENDER_DRIVER) || x11DirectRendering(display.x11);
}

SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_Renderer* r = nullptr;
    if (directRendering())
        r = SDL_CreateRenderer(window, -1,
                               SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                   SDL_RENDERER_TARGETTEXTURE);
    else // nor through an OpenGL texture behind the software renderer's window picture
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    return r;
}

// A software rasteriser behind OpenGL (Mesa's llvmpipe, softpipe, swrast)
// presents by copying the whole window to the X server like SDL's software
// renderer; neither has a vertical blank to keep step with.
bool softwareGl() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned glRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(glRenderer) : nullptr;
    if (!name) return false;
    auto text = reinterpret_cast<const char*>(name);
    return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") ||
           std::strstr(text, "Software Rasterizer");
}

bool presentsOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strcmp(info.name, "software") == 0) return true;
    return std::strncmp(info.name, "opengl", 6) == 0 && softwareGl();
}

SDL_Texture* createSurface(SDL_Renderer* renderer, int width, int height) {
    return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                             height);
}

void clearSurface() {
    SDL_Texture* previous = SDL_GetRenderTarget(display.renderer);
    SDL_SetRenderTarget(display.renderer, display.surface);
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    SDL_SetRenderTarget(display.renderer, previous);
}

// The display's own picture (3 MiB at 1024 x 768, held in this process by the
// software renderer) is made, black, when something first draws on it or
// presents it: while the movies play (the whole talk up to the finale) the
// process holds none of it.
SDL_Texture* surface() {
    if (display.surface || !display.renderer) return display.surface;
    display.surface = createSurface(display.renderer, display.width, display.height);
    if (display.surface) clearSurface();
    return display.surface;
}

// Whether the renderer makes a picture of the display's size at all, asked
// when the display opens so that one it cannot make fails there.
bool surfacePossible(SDL_Renderer* renderer, int width, int height) {
    SDL_Texture* trial = createSurface(renderer, width, height);
    if (trial) SDL_DestroyTexture(trial);
    return trial != nullptr;
}

// Borderless at the area's size first, so that it covers the monitor even
// where no window manager honours the full-screen request (Xvfb). A chosen
// monitor is covered by position and size: SDL's own full screen would take
// the whole output the monitor lies on, which may hold several monitors.
SDL_Window* createShowWindow(const std::string& title) {
    if (chosenArea.w > 0 && chosenArea.h > 0)
        return SDL_CreateWindow(title.c_str(), chosenArea.x, chosenArea.y, chosenArea.w,
                                chosenArea.h, SDL_WINDOW_BORDERLESS);
    SDL_Rect desktop{0, 0, designWidth, designHeight};
    SDL_GetDisplayBounds(0, &desktop);
    return SDL_CreateWindow(title.c_str(), desktop.x, desktop.y, desktop.w, desktop.h,
                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The window's own background is black, so that wherever neither the picture
// nor a movie lies (beside a picture of another shape than the monitor's) the
// X server shows black from the first frame on, not what lay beneath.
void blackBackground() {
    if (!display.x11 || !display.x11Window) return;
    XSetWindowBackground(display.x11, display.x11Window,
                         BlackPixel(display.x11, DefaultScreen(display.x11)));
    XClearWindow(display.x11, display.x11Window);
    XFlush(display.x11);
}

// The window gets the keyboard even without a window manager (under Xvfb).
void takeFocus() {
    SDL_RaiseWindow(display.window);
    SDL_PumpEvents();
    SDL_SetWindowInputFocus(display.window);
}
} // namespace

bool displayInit() {
    if (videoReady) return true;
    // Movies are embedded as X11 child windows, so the display must be an X11 window.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A full-screen window that loses the focus stays where it is.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SIGTERM and SIGINT stay with the process's own stop requests (process.h);
    // SDL would turn them into a quit event that nothing reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "display: %s\n", SDL_GetError());
        return false;
    }
    videoReady = true;
    processOnExit(releaseVideo);
    x11ErrorsNonFatal(); // SDL's video start may have put handlers of its own in place
    return true;
}

bool displayOpen(int width, int height, int bitsPerPixel, const std::string& title) {
    (void)bitsPerPixel; // the desktop's own depth is kept: its mode is never switched
    if (!videoReady || display.window || width <= 0 || height <= 0) return false;
    display.window = createShowWindow(title);
    if (display.window) readX11Handles(); // the server's extensions
    if (display.window) display.renderer = createRenderer(display.window);
    if (!display.renderer || !surfacePossible(display.renderer, width, height)) {
        std::fprintf(stderr, "display: %s\n", SDL_GetError());
        displayClose();
        return false;
    }
    display.width = width;
    display.height = height;
    presentPaceStart(display.window, display.renderer);
    readX11Handles(); // creating the renderer may have made the window anew
    blackBackground();
    display.cpuPresent = presentsOnCpu(display.renderer);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    takeFocus();
    return true;
}

void displaySetArea(int x, int y, int width, int height) {
    chosenArea = SDL_Rect{x, y, width, height};
}

// No window manager need take part: the borderless window is placed and sized
// as it was opened. The present pace takes the refresh rate of where it is now.
void displayMoveArea(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    displaySetArea(x, y, width, height);
    if (!display.window || (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN)) return;
    SDL_SetWindowPosition(display.window, x, y);
    SDL_SetWindowSize(display.window, width, height);
    presentPaceStart(display.window, display.renderer);
    int w = 0, h = 0;
    SDL_GetWindowSize(display.window, &w, &h);
    if (display.blackWindow)
        XResizeWindow(display.x11, display.blackWindow, std::max(1, w), std::max(1, h));
    if (moveListener) moveListener();
    if (display.x11) XFlush(display.x11);
}

bool displayActive() {
    return display.window != nullptr;
}

bool displayAreaSize(int& width, int& height) {
    if (!display.window) return false;
    SDL_GetWindowSize(display.window, &width, &height);
    return width > 0 && height > 0;
}

// The picture is made anew when next drawn or presented; the shared-memory
// image, of the old size, goes with it.
void displaySetSize(int width, int height) {
    if (!display.window || width <= 0 || height <= 0) return;
    if (width == display.width && height == display.height) return;
    if (!surfacePossible(display.renderer, width, height)) return;
    shmPictureClose();
    if (display.surface) SDL_DestroyTexture(display.surface);
    display.surface = nullptr;
    display.cpuPicture = false;
    display.pending = SDL_Rect{};
    display.width = width;
    display.height = height;
    draw.shownCount = 0;
    blackBackground();
    if (moveListener) moveListener(); // the movies' window pixels have changed
}

void displayClose() {
    if (!display.window) return;
    if (closeListener) closeListener();
    displaySetBlack(false);
    displayClearText();
    shmPictureClose();
    if (display.surface) SDL_DestroyTexture(display.surface);
    if (display.renderer) SDL_DestroyRenderer(display.renderer);
    SDL_DestroyWindow(display.window);
    display = OpenDisplay{};
    draw.shownCount = 0;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EnableScreenSaver();
}

namespace {
// The picture reaches the window unscaled: its rows can go to the window as they are.
bool unscaled(SDL_Rect& at) {
    at = sdlDisplayToWindow(0, 0, display.width, display.height);
    return at.w == display.width && at.h == display.height;
}

// The first pixels drawn on the CPU: from now on the picture may go to the
// window through shared memory, all of it at the first present.
void startCpuPicture(const uint32_t* pixels) {
    display.cpuPicture = true;
    SDL_Rect at;
    if (!display.cpuPresent || !unscaled(at) ||
        !shmPictureOpen(display.x11, display.x11Window, display.width, display.height))
        return;
    display.pending = SDL_Rect{0, 0, display.width, display.height};
    shmPictureWrite(pixels, display.pending);
}

// Only the pixels changed since the last present are handed over.
bool presentShm() {
    SDL_Rect at;
    if (!display.cpuPicture || !shmPictureReady() || !unscaled(at)) return false;
    presentPaceWait();
    shmPicturePut(at.x, at.y, display.pending);
    display.pending = SDL_Rect{};
    return true;
}

void presentRenderer() {
    SDL_Texture* previous = SDL_GetRenderTarget(display.renderer);
    SDL_SetRenderTarget(display.renderer, nullptr);
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    SDL_Rect target = sdlDisplayToWindow(0, 0, display.width, display.height);
    SDL_RenderCopy(display.renderer, surface(), nullptr, &target);
    presentPaceWait();
    SDL_RenderPresent(display.renderer);
    SDL_SetRenderTarget(display.renderer, previous);
}
} // namespace

// The movies' child windows are unmapped so that the presented surface is what
// the audience sees; a movie that is played or resumed maps its window again.
void displayPresent() {
    if (!display.window) return;
    if (display.x11 && display.x11Window) {
        XUnmapSubwindows(display.x11, display.x11Window);
        XFlush(display.x11);
    }
    if (!presentShm()) presentRenderer();
    draw.shownCount = 0; // others may have drawn over the text: draw it again when asked
}

void displayPresentBesideMovies() {
    if (!display.window) return;
    if (!presentShm()) presentRenderer();
}

// The texture gets the changed pixels at once (one upload per pass); the
// shared picture gets them too and collects them for the next present.
void sdlDisplayUpdate(const uint32_t* pixels, SDL_Rect changed) {
    if (!display.window) return;
    if (!display.cpuPicture) startCpuPicture(pixels);
    const SDL_Rect all{0, 0, display.width, display.height};
    if (!SDL_IntersectRect(&changed, &all, &changed)) return;
    SDL_UpdateTexture(surface(), &changed, pixels + size_t(changed.y) * display.width + changed.x,
                      display.width * 4);
    if (!shmPictureReady()) return;
    shmPictureWrite(pixels, changed);
    if (display.pending.w > 0)
        SDL_UnionRect(&display.pending, &changed, &display.pending);
    else
        display.pending = changed;
}

// The black is a child window above the movies' windows; a movie that maps
// its window raises it again (nativeDisplayKeepBlackOnTop).
void displaySetBlack(bool black) {
    if (!display.x11 || !display.x11Window || black == (display.blackWindow != 0)) return;
    if (black) {
        int w = 0, h = 0;
        SDL_GetWindowSize(display.window, &w, &h);
        unsigned long pixel = BlackPixel(display.x11, DefaultScreen(display.x11));
        display.blackWindow = XCreateSimpleWindow(display.x11, display.x11Window, 0, 0,
                                                  std::max(1, w), std::max(1, h), 0, pixel, pixel);
        XMapRaised(display.x11, display.blackWindow);
    } else {
        XDestroyWindow(display.x11, display.blackWindow);
        display.blackWindow = 0;
    }
    XFlush(display.x11);
}

void nativeDisplayKeepBlackOnTop() {
    if (!display.x11 || !display.blackWindow) return;
    XRaiseWindow(display.x11, display.blackWindow);
    XFlush(display.x11);
}

SDL_Window* sdlDisplayWindow() {
    return display.window;
}
SDL_Renderer* sdlDisplayRenderer() {
    return display.renderer;
}
NativeRect nativeDisplayToWindow(int x, int y, int width, int height) {
    SDL_Rect r = sdlDisplayToWindow(x, y, width, height);
    return NativeRect{r.x, r.y, r.w, r.h};
}

bool nativeDisplaySize(int& width, int& height) {
    if (!display.renderer) return false;
    width = display.width;
    height = display.height;
    return true;
}

SDL_Texture* sdlDisplaySurface() {
    return surface();
}
_XDisplay* nativeDisplayX11() {
    return display.x11;
}
unsigned long nativeDisplayWindow() {
    return display.x11Window;
}

SDL_Rect sdlDisplayToWindow(int x, int y, int width, int height) {
    if (!display.window) return SDL_Rect{x, y, width, height};
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(display.window, &windowWidth, &windowHeight);
    double scale =
        std::min(double(windowWidth) / display.width, double(windowHeight) / display.height);
    int left = int((windowWidth - display.width * scale) / 2);
    int top = int((windowHeight - display.height * scale) / 2);
    auto at = [scale](int v) { return int(v * scale + 0.5); };
    return SDL_Rect{left + at(x), top + at(y), at(x + width) - at(x), at(y + height) - at(y)};
}

// ---- text ------------------------------------------------------------------

namespace {
// ASS colour: &HBBGGRR&.
std::string assColor(SDL_Color c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&H%02X%02X%02X&", c.b, c.g, c.r);
    return buffer;
}

// Override blocks and line breaks of ASS are not taken from the text.
std::string assText(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '{')
            out += '(';
        else if (c == '}')
            out += ')';
        else if (c == '\\')
            out += "\\\xE2\x81\xA0"; // a word joiner breaks "\N" and the like
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// One line: an opaque box of the back colour (mode 0), then the text.
void appendAssLine(std::string& ass, const TextLine& line) {
    TTF_Font* font = sdlFont(line.font);
    int w = 0, h = 0;
    if (font) {
        TTF_SizeUTF8(font, line.utf8.c_str(), &w, &h);
        h = TTF_FontHeight(font);
    }
    char pos[96];
    std::snprintf(pos, sizeof pos, "{\\an7\\pos(%d,%d)\\bord0\\shad0\\blur0", line.x, line.y);
    if (line.mode == 0 && w > 0) {
        char box[96];
        std::snprintf(box, sizeof box, "\\p1}m 0 0 l %d 0 %d %d 0 %d{\\p0}\n", w, w, h, h);
        ass += pos + ("\\1c" + assColor(line.back)) + box;
    }
    ass += pos + ("\\fn" + sdlFontFamily(line.font)) + "\\fs" + std::to_string(h > 0 ? h : 14) +
           "\\1c" + assColor(line.text) + "}" + assText(line.utf8) + "\n";
}

void drawLineOnSurface(const TextLine& line) {
    TTF_Font* font = sdlFont(line.font);
    if (!font || line.utf8.empty()) return;
    // Text is drawn by the renderer, which the shared picture does not see.
    display.cpuPicture = false;
    shmPictureClose();
    SDL_Surface* pixels = line.mode == 0
                              ? TTF_RenderUTF8_Shaded(font, line.utf8.c_str(), line.text, line.back)
                              : TTF_RenderUTF8_Blended(font, line.utf8.c_str(), line.text);
    if (!pixels) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(display.renderer, pixels);
    SDL_Rect where{line.x, line.y, pixels->w, pixels->h};
    SDL_FreeSurface(pixels);
    if (!texture) return;
    SDL_Texture* previous = SDL_GetRenderTarget(display.renderer);
    SDL_SetRenderTarget(display.renderer, surface());
    SDL_RenderCopy(display.renderer, texture, nullptr, &where);
    SDL_SetRenderTarget(display.renderer, previous);
    SDL_DestroyTexture(texture);
}

bool drawingChanged() {
    if (draw.filled) return true;
    if (draw.lineCount != draw.shownCount) return true;
    for (int i = 0; i < draw.lineCount; ++i)
        if (!sameLine(draw.lines[i], draw.shown[i])) return true;
    return false;
}
} // namespace

bool displayBeginDraw() {
    if (!display.window) return false;
    draw.drawing = true;
    draw.lineCount = 0;
    draw.filled = false;
    return true;
}

// Only a drawing whose lines differ from the last one reaches the surface and
// the movies, so redrawing the same text every tick costs a comparison.
void displayEndDraw() {
    if (!draw.drawing) return;
    draw.drawing = false;
    if (!display.window || !drawingChanged()) return;
    draw.overlayAss.clear();
    for (int i = 0; i < draw.lineCount; ++i) {
        drawLineOnSurface(draw.lines[i]);
        appendAssLine(draw.overlayAss, draw.lines[i]);
        draw.shown[i] = draw.lines[i];
    }
    draw.shownCount = draw.lineCount;
    overlayChanged();
}

void displaySetDrawMode(int mode) {
    draw.mode = mode;
}
void displaySetFont(int font) {
    draw.font = font;
}
void displaySetTextColor(int r, int g, int b) {
    draw.text = SDL_Color{Uint8(r), Uint8(g), Uint8(b), 255};
}
void displaySetBackColor(int r, int g, int b) {
    draw.back = SDL_Color{Uint8(r), Uint8(g), Uint8(b), 255};
}

void displayDrawText(int x, int y, const std::string& text) {
    if (!draw.drawing || draw.lineCount >= maxLines) return;
    TextLine& line = draw.lines[draw.lineCount++];
    line.x = x;
    line.y = y;
    line.font = draw.font;
    line.mode = draw.mode;
    line.text = draw.text;
    line.back = draw.back;
    line.utf8 = text; // reuses the slot's capacity: no allocation once the texts settle
}

void displayFillRect(int x, int y, int width, int height, int r, int g, int b) {
    if (!draw.drawing || !display.window) return;
    display.cpuPicture =
        false; // as text: the renderer draws it, the shared picture does not see it
    shmPictureClose();
    SDL_Texture* previous = SDL_GetRenderTarget(display.renderer);
    SDL_SetRenderTarget(display.renderer, surface());
    SDL_SetRenderDrawColor(display.renderer, Uint8(r), Uint8(g), Uint8(b), 255);
    SDL_Rect where{x, y, width, height};
    SDL_RenderFillRect(display.renderer, &where);
    SDL_SetRenderTarget(display.renderer, previous);
    draw.filled = true;
}

void displayClearText() {
    draw.shownCount = 0;
    if (draw.overlayAss.empty()) return;
    draw.overlayAss.clear();
    overlayChanged();
}

int nativeOverlayVersion() {
    return draw.overlayVersion;
}
const std::string& nativeOverlayAss() {
    return draw.overlayAss;
}
void nativeOverlayListen(void (*listener)()) {
    overlayListener = listener;
}
void nativeDisplayCloseListen(void (*listener)()) {
    closeListener = listener;
}
void nativeDisplayMoveListen(void (*listener)()) {
    moveListener = listener;
}
