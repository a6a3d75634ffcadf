#pragma once
#include <cstdint>
#include <string>

// Clock. Any thread.
int clockNow(); // ShowClock: milliseconds since system start, as a signed 32-bit number (wraps)
void clockSleep(int ms); // blocks the calling thread; ms <= 0 returns at once

// ShowClock arithmetic. The counter turns negative after 24.8 days and passes 0
// again after 49.7, so moments are never compared by value: a moment is reached
// when the signed 32-bit difference now - moment is not negative, which holds
// across the wrap as long as the two lie less than 24.8 days apart. Sums and
// differences are taken in unsigned arithmetic, where a wrap is defined.
inline int32_t clockAdd(int32_t moment, int32_t ms) { // the moment ms later (earlier if negative)
    return int32_t(uint32_t(moment) + uint32_t(ms));
}
inline int32_t clockSince(int32_t now, int32_t moment) { // ms from moment to now, signed
    return int32_t(uint32_t(now) - uint32_t(moment));
}
inline int32_t clockDeadline(int32_t ms) { // the moment ms from now
    return clockAdd(clockNow(), ms);
}
inline bool clockReached(int32_t moment) { // now at or after moment
    return clockSince(clockNow(), moment) >= 0;
}
inline bool clockPassed(int32_t moment) { // now strictly after moment
    return clockSince(clockNow(), moment) > 0;
}

// The wall clock: seconds since local midnight, 0 to 86399. Main thread.
int clockTimeOfDay();
// The wall clock in UTC as text, "2026-03-14 09:26:53 UTC". Any thread.
std::string clockUtcText();
