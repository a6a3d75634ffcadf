#include "platform/process.h"

#include "platform/posix/release.h"
#include "platform/posix/stop_wake.h"
#include "platform/x11/x11_errors.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
constexpr int maxReleases = 32;
void (*releases[maxReleases])();
int releaseCount = 0;

// The players' dozen threads would each get a malloc arena of their own, and
// memory freed in one arena is not reused by the others: two arenas keep the
// peak resident size some 8 MiB lower on the demo talk.
constexpr int mallocArenas = 2;
// A block this large or larger is mapped on its own and given back when freed.
// Fixing the threshold stops malloc from raising it after each such free,
// which would put the decoders' picture buffers in the heap, where the intro's
// stay resident for the whole show once its player is gone: on the demo talk
// 3 to 6 MiB less at the peak and 7 to 9 MiB at hold 0, for no measurable
// CPU (the decoders keep their buffers in pools, so few are mapped anew).
constexpr int mallocMmapThreshold = 128 * 1024; // bytes: malloc's default start

constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t stopSignal = 0; // written by the handler only
int wakePipe[2] = {-1, -1};

constexpr int exitDisplayLost = 1;
constexpr int mainThreadGraceMs = 1000; // for the main thread to end the show after a loss
constexpr char displayLostLine[] = "display: the X server went away; the show ends\n";
std::atomic<bool> displayGone{false};
std::atomic<bool> lostEndTaken{false};
void (*displayLostEnd)() = nullptr;
pthread_t mainThread;
bool mainThreadKnown = false;

int exitCodeFor(int signal) {
    if (signal == 0 && displayGone.load()) return exitDisplayLost;
    return signal == SIGTERM || signal == 0 ? 0 : 128 + signal;
}

bool onMainThread() {
    return !mainThreadKnown || pthread_equal(pthread_self(), mainThread) != 0;
}

void wakeTheWaits() {
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);
    errno = saved;
}

// Not a busy wait: pause sleeps until a signal, and the process ends meanwhile.
[[noreturn]] void parkForever() {
    for (;;)
        pause();
}

// Only async-signal-safe work: a flag, one byte into the pipe, and on a
// second request the immediate end.
void onStopSignal(int signal) {
    if (stopSignal != 0) _exit(exitCodeFor(stopSignal));
    stopSignal = signal;
    wakeTheWaits();
}

void takeOverStopSignals() {
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the libraries' own calls go on; the pipe wakes the waits
    for (int signal : stopSignals)
        sigaction(signal, &action, nullptr);
}
} // namespace

void processOnExit(void (*release)()) {
    for (int i = 0; i < releaseCount; ++i)
        if (releases[i] == release) return;
    if (releaseCount < maxReleases) releases[releaseCount++] = release;
}

// malloc fixes its arena limit when a thread first needs an arena beyond
// its first eight; the check of a named sound device or of the talk's movie
// starts a player's threads long before the show does.
void processSetUpMemory() {
    mallopt(M_ARENA_MAX, mallocArenas);
    mallopt(M_MMAP_THRESHOLD, mallocMmapThreshold);
}

void processStart() {
    mainThread = pthread_self();
    mainThreadKnown = true;
    // A reader that went away (a closed pipe on standard output) must not end the show.
    std::signal(SIGPIPE, SIG_IGN);
    takeOverStopSignals();
    x11ErrorsNonFatal();
    // The movie player parses numbers in its options and needs the C convention.
    std::setlocale(LC_NUMERIC, "C");
}

bool processStopRequested() {
    return stopSignal != 0 || displayGone.load(std::memory_order_relaxed);
}

void processOnDisplayLost(void (*end)()) {
    displayLostEnd = end;
}

bool processDisplayGone() {
    return displayGone.load();
}

void processEndDisplayLost() {
    if (lostEndTaken.exchange(true)) parkForever();
    if (displayLostEnd) displayLostEnd();
    processExit(exitDisplayLost);
}

void processDisplayLost() {
    if (!displayGone.exchange(true)) {
        [[maybe_unused]] ssize_t told =
            write(STDERR_FILENO, displayLostLine, sizeof displayLostLine - 1);
        wakeTheWaits();
    }
    if (!onMainThread()) {
        timespec grace{mainThreadGraceMs / 1000, (mainThreadGraceMs % 1000) * 1000000L};
        while (nanosleep(&grace, &grace) != 0 && errno == EINTR) {
        }
    }
    processEndDisplayLost();
}

int processStopExitCode() {
    return exitCodeFor(stopSignal);
}

int processWakeDescriptor() {
    return wakePipe[0];
}

void processKeepSecret() {
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool processEnvironment(const std::string& name, std::string& value) {
    const char* set = std::getenv(name.c_str());
    if (!set) return false;
    value = set;
    return true;
}

// Releases in reverse order, then ends at once: threads still running (the
// preload copy) end with the process, and no static destructor races them.
// After a display loss nothing is released: the releases talk to the server
// or wait for a library's threads, one of which may stand parked in Xlib.
void processExit(int code) {
    while (releaseCount > 0 && !displayGone.load()) {
        void (*release)() = releases[--releaseCount];
        release();
    }
    std::fflush(nullptr);
    _exit(code);
}

bool processErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}
