#include "platform/sdl2/present_pace.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {
constexpr int unknownRefreshHz = 60;
constexpr int64_t nsPerSecond = 1000000000;

struct Pace {
    bool vsync = true;
    int hz = unknownRefreshHz;
    int64_t periodNs = nsPerSecond / unknownRefreshHz;
    int64_t lastPresentNs = 0; // 0: no present since the display opened
};
Pace pace;

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * nsPerSecond + ts.tv_nsec;
}

void sleepUntil(int64_t ns) {
    timespec at{time_t(ns / nsPerSecond), long(ns % nsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// Asks SDL whether the vsync the display was created with took effect. SDL's
// software renderer reports it too, but copies its picture to an X11 window
// without waiting (measured: 240 presents of a small window in 0.3 s), so it
// never counts as waiting.
bool rendererWaitsForVsync(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return false;
    return (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

int displayRefreshHz(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0) return unknownRefreshHz;
    return mode.refresh_rate > 0 ? mode.refresh_rate : unknownRefreshHz;
}
} // namespace

void presentPaceStart(SDL_Window* window, SDL_Renderer* renderer) {
    pace = Pace{};
    pace.vsync = rendererWaitsForVsync(renderer);
    pace.hz = displayRefreshHz(window);
    pace.periodNs = nsPerSecond / pace.hz;
}

// Each present is due one period after the one before. A present that comes
// later than that (a slow pass) is not made up for by hurrying the next ones:
// the period then counts from the late present.
void presentPaceWait() {
    if (pace.vsync) return;
    int64_t now = monotonicNs();
    int64_t due = pace.lastPresentNs + pace.periodNs;
    if (pace.lastPresentNs != 0 && now < due) {
        sleepUntil(due);
        pace.lastPresentNs = due;
        return;
    }
    pace.lastPresentNs = now;
}

bool presentPaceVsync() {
    return pace.vsync;
}

int presentPaceHz() {
    return pace.hz;
}
