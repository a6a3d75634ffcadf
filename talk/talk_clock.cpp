#include "talk/talk_clock.h"

#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "show/options.h"
#include "talk/talk.h"

TalkClock talkClock;

namespace {
constexpr int32_t secondsPerDay = 24 * 3600;
constexpr int32_t maxSlotSeconds = secondsPerDay; // a talk's slot is at most a day
constexpr int32_t msPerSecond = 1000;

// ceil(ms / 1000) in whole numbers, for either sign.
int32_t roundedUp(int32_t ms) {
    return ms > 0 ? (ms + msPerSecond - 1) / msPerSecond : -(-ms / msPerSecond);
}

// The pause under way counts as paused up to now.
int32_t pausedUpTo(const TalkClock& c, int32_t now) {
    return c.paused != 0 ? c.pausedMs + clockSince(now, c.pausedAt) : c.pausedMs;
}

// Digits only, at most `width` of them (0: any up to 5), as a number.
bool digits(const std::string& text, size_t width, int32_t& value) {
    if (text.empty() || text.size() > (width > 0 ? width : 5)) return false;
    value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return true;
}

// "m:ss" or "h:mm:ss" into its parts; the first part of any width.
bool colonParts(const std::string& text, std::vector<int32_t>& parts) {
    parts.clear();
    size_t from = 0;
    for (;;) {
        size_t colon = text.find(':', from);
        std::string part = text.substr(from, colon == std::string::npos ? colon : colon - from);
        int32_t value = 0;
        if (!digits(part, parts.empty() ? 0 : 2, value)) return false;
        if (!parts.empty() && (part.size() != 2 || value > 59)) return false;
        parts.push_back(value);
        if (colon == std::string::npos) return parts.size() >= 2 && parts.size() <= 3;
        from = colon + 1;
    }
}

// "1h30m", "20m", "90s": numbers each followed by its unit, units falling.
bool unitParts(const std::string& text, int32_t& seconds) {
    const char units[] = {'h', 'm', 's'};
    const int32_t factors[] = {3600, 60, 1};
    size_t from = 0, unit = 0;
    seconds = 0;
    while (from < text.size()) {
        size_t end = text.find_first_not_of("0123456789", from);
        if (end == std::string::npos || end == from) return false;
        int32_t value = 0;
        if (!digits(text.substr(from, end - from), 0, value)) return false;
        while (unit < 3 && units[unit] != text[end])
            ++unit;
        if (unit == 3) return false;
        seconds += value * factors[unit++];
        from = end + 1;
    }
    return !text.empty();
}
} // namespace

void talkClockStart(TalkClock& c, int32_t now, int32_t slotMs) {
    c = TalkClock{};
    c.started = 1;
    c.startAt = now;
    c.slotMs = slotMs;
}

void talkClockTogglePause(TalkClock& c, int32_t now) {
    if (c.started == 0) return;
    if (c.paused != 0) c.pausedMs += clockSince(now, c.pausedAt);
    c.paused = c.paused != 0 ? 0 : 1;
    c.pausedAt = now;
}

int32_t talkClockRunMs(const TalkClock& c, int32_t now) {
    if (c.started == 0) return 0;
    int32_t run = clockSince(now, c.startAt) - pausedUpTo(c, now);
    return run > 0 ? run : 0;
}

int32_t talkClockRemainingMs(const TalkClock& c, int32_t now) {
    if (c.slotMs < 0) return 0;
    return c.slotMs - talkClockRunMs(c, now);
}

TalkClockPhase talkClockPhase(const TalkClock& c, int32_t now) {
    if (c.slotMs < 0) return TalkClockPhase::none;
    int32_t left = talkClockRemainingMs(c, now);
    if (left <= lastOneMs) return TalkClockPhase::lastOne;
    return left <= closingMs ? TalkClockPhase::closing : TalkClockPhase::plenty;
}

int32_t talkSlotMs(int32_t durationSeconds, int32_t endsAtSeconds, int32_t nowSeconds) {
    int32_t slot = durationSeconds > 0 ? durationSeconds : -1;
    if (endsAtSeconds >= 0) {
        int32_t untilEnd =
            ((endsAtSeconds - nowSeconds) % secondsPerDay + secondsPerDay) % secondsPerDay;
        if (untilEnd == 0) untilEnd = secondsPerDay;
        if (slot < 0 || untilEnd < slot) slot = untilEnd;
    }
    return slot < 0 ? -1 : slot * msPerSecond;
}

bool talkDurationSeconds(const std::string& text, int32_t& seconds) {
    std::vector<int32_t> parts;
    int32_t value = 0;
    if (colonParts(text, parts))
        value = parts.size() == 2 ? parts[0] * 60 + parts[1]
                                  : parts[0] * 3600 + parts[1] * 60 + parts[2];
    else if (!unitParts(text, value))
        return false;
    if (value <= 0 || value > maxSlotSeconds) return false;
    seconds = value;
    return true;
}

bool talkTimeOfDaySeconds(const std::string& text, int32_t& seconds) {
    std::vector<int32_t> parts;
    if (!colonParts(text, parts) || parts[0] > 23 || text.find(':') > 2) return false;
    seconds = parts[0] * 3600 + parts[1] * 60 + (parts.size() == 3 ? parts[2] : 0);
    return true;
}

bool talkPlanBehindMs(const std::vector<double>& minutes, int hold, int32_t runMs,
                      int32_t& behindMs) {
    bool planned = false;
    for (double m : minutes)
        planned = planned || m >= 0;
    if (!planned || hold < 0) return false;
    double reachAt = 0, leaveAt = 0; // minutes
    for (int i = 0; i <= hold && i < int(minutes.size()); ++i) {
        reachAt = leaveAt;
        leaveAt += minutes[size_t(i)] > 0 ? minutes[size_t(i)] : 0;
    }
    if (hold >= int(minutes.size())) reachAt = leaveAt;
    auto ms = [](double m) { return int32_t(std::lround(m * 60 * msPerSecond)); };
    behindMs = runMs > ms(leaveAt)   ? runMs - ms(leaveAt)
               : runMs < ms(reachAt) ? runMs - ms(reachAt)
                                     : 0;
    return true;
}

std::string talkClockText(int32_t ms) {
    return talkSecondsText(roundedUp(ms));
}

std::string talkSecondsText(int32_t seconds) {
    bool over = seconds < 0;
    int32_t s = over ? -seconds : seconds;
    char buffer[32];
    if (s >= 3600)
        std::snprintf(buffer, sizeof buffer, "%s%d:%02d:%02d", over ? "-" : "", s / 3600,
                      s / 60 % 60, s % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%s%d:%02d", over ? "-" : "", s / 60, s % 60);
    return buffer;
}

void startTalkClock(int32_t now, int32_t timeOfDaySeconds) {
    int32_t duration = options.durationSeconds > 0 ? options.durationSeconds : talk.durationSeconds;
    talkClockStart(talkClock, now, talkSlotMs(duration, talk.endsAtSeconds, timeOfDaySeconds));
    talkClock.plan = talkPlanMinutes();
}

TalkClockView talkClockView(const TalkClock& c, int hold, int32_t now) {
    TalkClockView view;
    view.paused = c.paused;
    view.phase = talkClockPhase(c, now);
    if (c.slotMs >= 0) {
        int32_t ms = talkClockRemainingMs(c, now);
        view.hasRemaining = 1;
        view.remainingSeconds = roundedUp(ms);
    }
    int32_t behind = 0;
    if (c.started != 0 && talkPlanBehindMs(c.plan, hold, talkClockRunMs(c, now), behind)) {
        view.hasBehind = 1;
        view.behindSeconds = behind / msPerSecond;
    }
    return view;
}
