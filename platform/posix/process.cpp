#include "platform/process.h"

#include "platform/posix/release.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int maxReleases = 32;
void (*releases[maxReleases])();
int releaseCount = 0;
} // namespace

void processOnExit(void (*release)()) {
    for (int i = 0; i < releaseCount; ++i)
        if (releases[i] == release) return;
    if (releaseCount < maxReleases) releases[releaseCount++] = release;
}

void processStart() {
    // A reader that went away (a closed pipe on standard output) must not end the show.
    std::signal(SIGPIPE, SIG_IGN);
    // The movie player parses numbers in its options and needs the C convention.
    std::setlocale(LC_NUMERIC, "C");
}

// Releases in reverse order, then ends at once: threads still running (the
// preload copy) end with the process, and no static destructor races them.
void processExit(int code) {
    while (releaseCount > 0) {
        void (*release)() = releases[--releaseCount];
        release();
    }
    std::fflush(nullptr);
    _exit(code);
}
