// Plays the finale on the real display, as the show does after the credits:
// captures the desktop, opens the display, sets the explosion up and runs it.
// Usage: finale_probe [width height [durationMs [tiles]]]; tiles, when given,
// keeps only that many tiles of the grid (a cheaper pass). Prints "captured W H"
// and "capture took MS ms",
// "pace HZ vsync 0|1" (the refresh rate presents are paced to where the
// renderer has no vsync), "explosion" when the passes begin, "took MS ms" and
// "done" when they end; then keeps the last presented picture until Escape is
// released (at most 60 s), and exits 0.
#include "finale/finale.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sdl2/present_pace.h"
#include "platform/sound.h"
#include "platform/sprites.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int holdMs = 60000;
constexpr int pollMs = 10;

void say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void holdUntilEscape() {
    int start = clockNow();
    while (clockNow() - start < holdMs) {
        inputKeyboardRefresh();
        if (inputKeyReleased(key::escape)) return;
        clockSleep(pollMs);
    }
}
} // namespace

int main(int argc, char** argv) {
    int width = argc > 2 ? std::atoi(argv[1]) : 1024;
    int height = argc > 2 ? std::atoi(argv[2]) : 768;
    int durationMs = argc > 3 ? std::atoi(argv[3]) : 10100;
    int tiles = argc > 4 ? std::atoi(argv[4]) : -1;
    int captureStart = clockNow();
    imageCaptureDesktop(0);
    std::printf("captured %d %d\n", imageWidth(0), imageHeight(0));
    std::printf("capture took %d ms\n", clockSince(clockNow(), captureStart));
    if (!displayInit() || !inputKeyboardInit() || !sprite3dInit() ||
        !displayOpen(width, height, 32, "3D Velandor")) {
        say("no display");
        return 1;
    }
    if (soundInit()) {
        soundLoad(4, "GFX\\ende.ogg");
        soundLoad(5, "GFX\\explode.ogg");
    }
    std::printf("pace %d vsync %d\n", presentPaceHz(), presentPaceVsync() ? 1 : 0);
    setUpTileExplosion();
    if (tiles >= 0 && size_t(tiles) < tileList.size()) tileList.resize(size_t(tiles));
    say("explosion");
    int start = clockNow();
    runExplosion(durationMs);
    std::printf("took %d ms\n", clockSince(clockNow(), start));
    say("done");
    holdUntilEscape();
    displayClose();
    return 0;
}
