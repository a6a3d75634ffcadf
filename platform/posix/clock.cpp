#include "platform/clock.h"

#include <cstdint>
#include <ctime>

int clockNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts); // since boot, not counting suspend
    int64_t ms = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return int32_t(uint32_t(uint64_t(ms))); // wraps like a 32-bit tick counter
}

void clockSleep(int ms) {
    if (ms <= 0) return;
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}
