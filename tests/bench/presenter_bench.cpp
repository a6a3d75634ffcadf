// The presenter program with its movie, keyboard, display start and exit calls
// observed, printing the show's timing figures when Escape is released and at
// exit. Figures are printed, never judged. The observed calls are defined here
// under their own names, with the signatures of their headers; the real ones
// are linked in under the names of observed_names.h (tests/bench/CMakeLists.txt).
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/process.h"
#include "shell/program.h"
#include "show/build_variant.h"
#include "show/objects.h"

#include <sys/resource.h>

#include <cstdio>

extern const Build kBuild = Build::presenter;

// The real calls, as the benchmark's copies of their facilities define them.
bool benchRealDisplayInit();
void benchRealKeyboardRefresh();
bool benchRealKeyReleased(int scanCode);
int benchRealMovieQuery(int movie);
void benchRealMoviePause(int movie);
void benchRealMovieMoveTo(int movie, int frame);
void benchRealMoviePlay(int movie);
[[noreturn]] void benchRealProcessExit(int code);

namespace {
constexpr int maxFrame = 8192;

struct Figures {
    int startedAt = 0;    // the start button was clicked: the launcher returned, the devices start
    int introPlayAt = -1; // moviePlay(1)
    int introMovingAt = -1; // first query of movie 1 above 0
    int lastTickAt = -1;
    bool mainPlaying = false; // the last query of movie 0 reported a frame
    long long playingTicks = 0;
    long long playingMs = 0;
    int lastFrame = -1; // last frame reported, -1 after a move
    long long framesSeen = 0;
    long long framesSkipped = 0;
    int firstSkipped[8] = {};
    int heldFrame = -1; // the frame paused at, -1 while playing
    int nextKeyAt = -1;
    int nextKeyFrom = 0;
    long long nextLatencyMs = 0;
    int nextCount = 0;
    int backKeyAt = -1;
    long long backLatencyMs = 0;
    int backCount = 0;
    bool printed = false;
};
Figures figures;

void print() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double rate = figures.playingMs > 0 ? figures.playingTicks * 1000.0 / figures.playingMs : 0;
    std::printf("bench: main-loop ticks per second while playing: %.0f (%lld ticks in %lld ms)\n",
                rate, figures.playingTicks, figures.playingMs);
    std::printf("bench: movie frames seen by a tick: %lld; skipped: %lld", figures.framesSeen,
                figures.framesSkipped);
    for (long long i = 0; i < figures.framesSkipped && i < 8; ++i)
        std::printf("%s%d", i ? "," : " (first: ", figures.firstSkipped[i]);
    std::printf("%s\n", figures.framesSkipped ? ")" : "");
    if (figures.nextCount)
        std::printf("bench: key release to first moving frame: %.1f ms (mean of %d)\n",
                    double(figures.nextLatencyMs) / figures.nextCount, figures.nextCount);
    if (figures.backCount)
        std::printf("bench: Back release to still picture: %.1f ms (mean of %d)\n",
                    double(figures.backLatencyMs) / figures.backCount, figures.backCount);
    if (figures.introMovingAt >= 0)
        std::printf("bench: start of the show to the intro's first frame: %d ms (intro played "
                    "at %d ms, first frame past 0 reported at %d ms)\n",
                    figures.introPlayAt - figures.startedAt,
                    figures.introPlayAt - figures.startedAt,
                    figures.introMovingAt - figures.startedAt);
    std::printf("bench: peak memory: %ld MiB\n", usage.ru_maxrss / 1024);
    std::fflush(stdout);
}

void frameReported(int frame) {
    int now = clockNow();
    if (figures.lastFrame >= 0 && frame > figures.lastFrame + 1 && frame < maxFrame) {
        for (int f = figures.lastFrame + 1; f < frame; ++f) {
            if (figures.framesSkipped < 8) figures.firstSkipped[figures.framesSkipped] = f;
            ++figures.framesSkipped;
        }
    }
    if (frame != figures.lastFrame) ++figures.framesSeen;
    figures.lastFrame = frame;
    if (figures.nextKeyAt >= 0 && frame > figures.nextKeyFrom) {
        figures.nextLatencyMs += now - figures.nextKeyAt;
        ++figures.nextCount;
        figures.nextKeyAt = -1;
    }
}
} // namespace

int movieQuery(int movie) {
    int status = benchRealMovieQuery(movie);
    if (movie == introMovie && status > 0 && figures.introMovingAt < 0)
        figures.introMovingAt = clockNow();
    if (movie != mainMovie) return status;
    figures.mainPlaying = status > 0;
    if (status > 0) {
        frameReported(status);
        figures.heldFrame = -1;
    }
    return status;
}

// One refresh per tick: the time since the last tick counts as playing when
// the last query of the main movie reported a frame.
void inputKeyboardRefresh() {
    int now = clockNow();
    if (figures.lastTickAt >= 0 && figures.mainPlaying) {
        ++figures.playingTicks;
        figures.playingMs += now - figures.lastTickAt;
    }
    figures.lastTickAt = now;
    benchRealKeyboardRefresh();
}

bool inputKeyReleased(int scanCode) {
    bool released = benchRealKeyReleased(scanCode);
    if (!released) return false;
    int now = clockNow();
    bool next = scanCode == key::pageUp || scanCode == key::right || scanCode == key::up ||
                scanCode == key::enter || (scanCode >= key::digit1 && scanCode <= key::digit0);
    if (next && figures.heldFrame >= 0) {
        figures.nextKeyAt = now;
        figures.nextKeyFrom = figures.heldFrame;
    }
    if (scanCode == key::backspace || scanCode == key::pageDown) figures.backKeyAt = now;
    if (scanCode == key::escape && !figures.printed) {
        figures.printed = true;
        print();
    }
    return true;
}

void moviePause(int movie) {
    if (movie == mainMovie && figures.heldFrame < 0 && figures.lastFrame >= 0) {
        figures.heldFrame = figures.lastFrame;
        if (figures.backKeyAt >= 0) {
            figures.backLatencyMs += clockNow() - figures.backKeyAt;
            ++figures.backCount;
            figures.backKeyAt = -1;
        }
    }
    benchRealMoviePause(movie);
}

void movieMoveTo(int movie, int frame) {
    if (movie == mainMovie) figures.lastFrame = -1; // a jump, not a skip
    benchRealMovieMoveTo(movie, frame);
}

void moviePlay(int movie) {
    if (movie == introMovie && figures.introPlayAt < 0) figures.introPlayAt = clockNow();
    if (movie == mainMovie) figures.lastFrame = -1;
    benchRealMoviePlay(movie);
}

// The show's first call once the launcher has returned (its device start).
bool displayInit() {
    figures.startedAt = clockNow();
    return benchRealDisplayInit();
}

void processExit(int code) {
    if (!figures.printed) print();
    benchRealProcessExit(code);
}

// The command line as the presenter's (--screen, --console, ...).
int main(int argc, char* argv[]) {
    return runProgram(argc, argv);
}
