#include "platform/clock.h"

#include "platform/posix/stop_wake.h"
#include "platform/process.h"

#include <poll.h>

#include <cstdint>
#include <ctime>

int clockNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts); // since boot, not counting suspend
    int64_t ms = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return int32_t(uint32_t(uint64_t(ms))); // wraps like a 32-bit tick counter
}

// A stop request (process.h) cuts the sleep short: the program is ending.
void clockSleep(int ms) {
    if (ms <= 0) return;
    int32_t until = clockDeadline(ms);
    for (int left = ms; left > 0 && !processStopRequested(); left = clockSince(until, clockNow())) {
        pollfd wake{processWakeDescriptor(), POLLIN, 0};
        poll(&wake, 1, left);
    }
}

std::string clockUtcText() {
    char text[32];
    time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// Asked every tick: the local time is worked out once a second, time() is cheap.
int clockTimeOfDay() {
    static time_t lastSecond = -1;
    static int lastValue = 0;
    time_t now = time(nullptr);
    if (now == lastSecond) return lastValue;
    tm local{};
    if (!localtime_r(&now, &local)) return 0;
    lastSecond = now;
    lastValue = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return lastValue;
}
