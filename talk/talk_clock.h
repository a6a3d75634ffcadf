#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The clock of the talk: how long the talk has run, less its pauses for
// questions, against the slot it was given (a duration, a time it ends at)
// and against the plan of its holds (minutes each). Main thread only; the
// arithmetic takes ShowClock moments, so it holds across the counter's wrap.

enum class TalkClockPhase : int32_t {
    none,    // no slot: no countdown
    plenty,  // more than the last five minutes left
    closing, // the last five minutes
    lastOne, // the last minute, and over time
};
constexpr int32_t closingMs = 5 * 60 * 1000;
constexpr int32_t lastOneMs = 60 * 1000;

// Started when the talk's movie starts; P pauses and resumes it.
struct TalkClock {
    int32_t started = 0;      // 1 once the talk began
    int32_t startAt = 0;      // ShowClock ms at which it began
    int32_t paused = 0;       // 1: stopped for questions
    int32_t pausedAt = 0;     // ShowClock ms at which the current pause began
    int32_t pausedMs = 0;     // the ended pauses, summed
    int32_t slotMs = -1;      // the talk's slot; -1: none given, no countdown
    std::vector<double> plan; // the holds' minutes (talkPlanMinutes), taken at the start
};
extern TalkClock talkClock; // reset at start-up; started by the main loop, paused by the keys

void talkClockStart(TalkClock& c, int32_t now, int32_t slotMs);
void talkClockTogglePause(TalkClock& c, int32_t now);    // before the start: nothing
int32_t talkClockRunMs(const TalkClock& c, int32_t now); // the run less the pauses; 0 before
// The slot less the run: falls to 0 at the slot's end and on below it; 0 without a slot.
int32_t talkClockRemainingMs(const TalkClock& c, int32_t now);
TalkClockPhase talkClockPhase(const TalkClock& c, int32_t now);

// The talk began at `now`, at that time of day (seconds since midnight): its
// slot from --duration, else the talk file's duration, and its ends_at.
void startTalkClock(int32_t now, int32_t timeOfDaySeconds);

// What the console and the remotes show of the clock at hold `hold`, in whole
// seconds: the remaining time as talkClockText rounds it, the plan's behind
// truncated. Allocates nothing.
struct TalkClockView {
    int32_t hasRemaining = 0; // 1: there is a slot
    int32_t remainingSeconds = 0;
    int32_t hasBehind = 0; // 1: there is a plan and the talk has begun
    int32_t behindSeconds = 0;
    int32_t paused = 0;
    TalkClockPhase phase = TalkClockPhase::none;
    bool operator==(const TalkClockView&) const = default;
};
TalkClockView talkClockView(const TalkClock& c, int hold, int32_t now);

// The slot in ms from a duration (seconds; <= 0: none) and a time of day it
// ends at (seconds since midnight; < 0: none), at the time of day `now`
// (seconds since midnight): the shorter of the two; an end at or before now
// lies the next day. -1: neither given.
int32_t talkSlotMs(int32_t durationSeconds, int32_t endsAtSeconds, int32_t nowSeconds);

// "20:00" (m:ss), "1:05:00" (h:mm:ss), "20m", "90s", "1h", "1h30m": seconds,
// above 0. False for anything else.
bool talkDurationSeconds(const std::string& text, int32_t& seconds);
// "15:45" or "15:45:30", 24-hour: seconds since midnight. False for anything else.
bool talkTimeOfDaySeconds(const std::string& text, int32_t& seconds);

// The plan: minutes per hold (< 0: none given, counts as 0). Reaching hold i
// is planned for the sum of the minutes of the holds before it, leaving it for
// that sum with its own. At hold i after runMs the talk is behind by the time
// past the planned leaving, ahead (negative) by the time before the planned
// reaching, else on plan (0). False: no hold has minutes, there is no plan.
bool talkPlanBehindMs(const std::vector<double>& minutes, int hold, int32_t runMs,
                      int32_t& behindMs);

// "12:34", "-0:42" past zero, "1:02:03" from an hour on: whole seconds, the
// remaining time rounded up so that "0:00" is shown only at the end.
std::string talkClockText(int32_t ms);
std::string talkSecondsText(int32_t seconds); // the same of whole seconds
