// Times the finale on the real display, once with SDL's software renderer and
// once with its OpenGL renderer, on a 4:3 talk shown on the X screen as it is
// (pillarboxed on a wide one, the finale then at the screen's own size): one
// pass of 3D sprites (the background and the tiles, blended), one present, and the sustained passes
// per second of the explosion itself. A present's time is split into the pace's wait for the next
// refresh (where the renderer does not wait itself) and its own work; "frame" is a pass and a
// present's own work, what one picture costs. Prints figures only. Needs an X display, e.g.
//   xvfb-run -s "-screen 0 1024x768x24" build/tests/bench/finale_bench
// (or 1920x1080x24, 3840x2160x24); with --hash it also prints a hash of the
// pictures presented, for comparing two builds (the times then include it).
#include "finale/finale.h"
#include "platform/display.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sdl2/present_pace.h"
#include "platform/sdl2/sdl_display.h"
#include "platform/sdl2/sdl_kept.h"
#include "platform/sprites.h"
#include "show/picture_shape.h"
#include "show/show_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int timedPasses = 100;
constexpr int explosionPasses = 200; // runExplosion(0) fades out at once: exactly 200 passes

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double pacedMs = 0; // the pace's waits since the counter was last cleared

// With --hash, every 10th picture presented on the software renderer is
// folded into one hash (FNV-1a over its pixels), so that two builds can be
// shown to draw the same pictures: at the timed passes and through the
// explosion. The hashing then counts in the presents' times.
bool hashing = false;
constexpr int hashEvery = 10;
int presents = 0;
uint64_t picturesHash = 14695981039346656037ull;
int pictureWidth = 0, pictureHeight = 0; // 0: not hashed (the OpenGL renderer)

void foldPicture() {
    const uint32_t* pixels = keptPixels();
    const size_t count = static_cast<size_t>(pictureWidth) * pictureHeight;
    for (size_t i = 0; i < count; ++i)
        picturesHash = (picturesHash ^ pixels[i]) * 1099511628211ull;
}
} // namespace

void benchRealPresentPaceWait();

void presentPaceWait() {
    auto start = Clock::now();
    benchRealPresentPaceWait();
    pacedMs += msSince(start);
    if (pictureWidth > 0 && ++presents % hashEvery == 0) foldPicture();
}

namespace {
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One pass as the explosion draws it, all the tiles at their start.
void drawAllSprites() {
    sprite3dBeginPass();
    sprite3dDraw(0, finaleShape.x, finaleShape.y, 8);
    for (const TileParticle& t : tileList)
        sprite3dDraw(t.sprite, int(std::nearbyint(t.x)), int(std::nearbyint(t.y)), 255);
    sprite3dEndPass();
}

void benchRenderer(const char* driver) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    if (!displayOpen(1024, 768, 32, "finale bench")) {
        std::printf("%-8s no display\n", driver);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlDisplayRenderer(), &info);
    int monitorWidth = 0, monitorHeight = 0;
    displayAreaSize(monitorWidth, monitorHeight);
    const bool hashed = hashing && std::string(driver) == "software";
    show = ShowState{};
    takePictureShape(fitPicture(1024, 768, 1024, 768, monitorWidth, monitorHeight));
    tileList.clear();
    setUpTileExplosion();
    pictureWidth = hashed ? monitorWidth : 0; // the passes' picture is made by the first
    pictureHeight = hashed ? monitorHeight : 0;
    size_t sprites = tileList.size() + 1;
    std::vector<double> pass, passCpu, present, presentWork, frame;
    for (int i = 0; i < timedPasses; ++i) {
        auto start = Clock::now();
        double cpuStart = cpuMs();
        drawAllSprites();
        pass.push_back(msSince(start));
        passCpu.push_back(cpuMs() - cpuStart);
        start = Clock::now();
        pacedMs = 0;
        displayPresent();
        present.push_back(msSince(start));
        presentWork.push_back(present.back() - pacedMs);
        frame.push_back(pass.back() + presentWork.back());
    }
    finale.done = 0; // the explosion runs once per process in the show
    auto start = Clock::now();
    runExplosion(0);
    double explosionMs = msSince(start);
    std::printf("%-8s (%s): frame median %.2f ms = pass of %zu sprites median %.2f ms (process "
                "CPU %.2f ms) + present's own work median %.2f ms; present with the pace's wait "
                "median %.2f ms; explosion %d passes in %.0f ms = %.1f passes/s; at %d x %d\n",
                driver, info.name, median(frame), sprites, median(pass), median(passCpu),
                median(presentWork), median(present), explosionPasses, explosionMs,
                explosionPasses * 1000.0 / explosionMs, monitorWidth, monitorHeight);
    if (hashed)
        std::printf("%-8s pictures hash %016llx (every %dth of %d presents)\n", driver,
                    static_cast<unsigned long long>(picturesHash), hashEvery, presents);
    pictureWidth = pictureHeight = 0;
    displayClose();
}
} // namespace

int main(int argc, char** argv) {
    hashing = argc > 1 && std::string(argv[1]) == "--hash";
    imageCaptureDesktop(0);
    if (!displayInit() || !inputKeyboardInit() || !sprite3dInit()) {
        std::printf("no display\n");
        return 1;
    }
    benchRenderer("software");
    benchRenderer("opengl");
    return 0;
}
