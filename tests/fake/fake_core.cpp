#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/chatter.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
std::vector<std::string> callLog;
int clockMs = 0;
int timeOfDaySeconds = 0;
constexpr const char* defaultUtcText = "2000-01-01 00:00:00 UTC";
std::string utcText = defaultUtcText;
std::map<std::string, std::string> environment;
bool chatterShown = false; // libraryChatterShow
int autoAdvanceMs = 0;
fake::Failures failureSwitches;
bool started = false;
bool stopRequested = false;
int stopExitCode = 0;
bool secret = false;
bool errorTerminal = false;
bool displayGone = false;
bool lostEndTaken = false;
void (*displayLostEnd)() = nullptr;
} // namespace

namespace fake {

void internal::record(const std::string& entry) {
    callLog.push_back(entry);
}

void reset() {
    callLog.clear();
    clockMs = 0;
    timeOfDaySeconds = 0;
    utcText = defaultUtcText;
    environment = {{"DISPLAY", ":0"}}; // as on a desktop
    chatterShown = false;
    autoAdvanceMs = 0;
    failureSwitches = Failures{};
    started = false;
    stopRequested = false;
    stopExitCode = 0;
    secret = false;
    errorTerminal = false;
    displayGone = false;
    lostEndTaken = false;
    displayLostEnd = nullptr;
    internal::resetMovies();
    internal::resetLanguage();
    internal::resetSounds();
    internal::resetInput();
    internal::resetDisplay();
    internal::resetWindows();
    internal::resetFiles();
    internal::resetImages();
    internal::resetSprites();
    internal::resetMail();
    internal::resetConsole();
    internal::resetLoop();
    internal::resetMovieScan();
    internal::resetRemote();
}

// This is the live log, not a copy: later calls on the fake extend it and clearLog empties it.
// Copy it to compare before and after.
const std::vector<std::string>& log() {
    return callLog;
}
void clearLog() {
    callLog.clear();
}

std::vector<std::string> logStartingWith(const std::string& prefix) {
    return logStartingWithAny({prefix});
}

std::vector<std::string> logStartingWithAny(const std::vector<std::string>& prefixes) {
    std::vector<std::string> found;
    for (const std::string& entry : callLog) {
        for (const std::string& prefix : prefixes) {
            // An entry shorter than the prefix compares unequal, while an empty prefix matches
            // every entry.
            if (entry.compare(0, prefix.size(), prefix) != 0) continue;
            found.push_back(entry);
            // Stops at the first match, so an entry fitting two prefixes, such as "movie" and
            // "movieLoad", is listed once.
            break;
        }
    }
    return found;
}

int logIndexOf(const std::string& entry) {
    for (size_t i = 0; i < callLog.size(); ++i)
        if (callLog[i] == entry) return int(i);
    return -1;
}

// The clock wraps like a 32-bit tick counter.
void setClock(int ms) {
    clockMs = ms;
}
void advanceClock(int ms) {
    // The sum is made unsigned because signed overflow is undefined: 2147483647 plus 1 becomes
    // -2147483648.
    clockMs = int32_t(uint32_t(clockMs) + uint32_t(ms));
}
void setUtcText(const std::string& text) {
    utcText = text;
}

void setEnvironment(const std::string& name, const std::string& value) {
    environment[name] = value;
}

void setTimeOfDay(int seconds) {
    timeOfDaySeconds = seconds;
}

int clock() {
    return clockMs;
}
void setAutoAdvance(int msPerExamination) {
    autoAdvanceMs = msPerExamination;
}
int internal::autoAdvance() {
    return autoAdvanceMs;
}

Failures& failures() {
    return failureSwitches;
}
bool processStarted() {
    return started;
}
void requestStop(int exitCode) {
    stopRequested = true;
    stopExitCode = exitCode;
}
bool secretKept() {
    return secret;
}
void setErrorTerminal(bool terminal) {
    errorTerminal = terminal;
}
void loseDisplay() {
    displayGone = true;
    if (!stopRequested) requestStop(1);
}

} // namespace fake

int clockNow() {
    return clockMs;
}

int clockTimeOfDay() {
    return timeOfDaySeconds;
}

std::string clockUtcText() {
    return utcText;
}

void libraryChatterShow(bool shown) {
    chatterShown = shown;
}

bool libraryChatterShown() {
    return chatterShown;
}

bool processEnvironment(const std::string& name, std::string& value) {
    auto set = environment.find(name);
    // An unset name leaves value untouched. A variable set to empty text still counts as set and
    // answers true.
    if (set == environment.end()) return false;
    value = set->second;
    return true;
}

// Sleeping is time passing on the test's clock; a stop request cuts it short.
void clockSleep(int ms) {
    // A sleep that takes no time is not logged either, so the log shows just the sleeps that moved
    // the clock.
    if (ms <= 0 || stopRequested) return;
    fake::internal::record("clockSleep " + std::to_string(ms));
    fake::advanceClock(ms);
}

void processSetUpMemory() {}

void processStart() {
    started = true;
    fake::internal::record("processStart");
}

void processExit(int code) {
    fake::internal::record("processExit " + std::to_string(code));
    // Throwing keeps the code after processExit from running, as a real exit would, while the test
    // carries on. The entry is recorded first, so the log holds the exit code as well.
    throw fake::ProcessExit{code};
}

bool processStopRequested() {
    return stopRequested;
}

int processStopExitCode() {
    return stopExitCode;
}

void processOnDisplayLost(void (*end)()) {
    displayLostEnd = end;
}

bool processDisplayGone() {
    return displayGone;
}

// The fake has one thread: a second run would be another thread's, which parks.
void processEndDisplayLost() {
    if (lostEndTaken) throw std::logic_error("the display loss's end ran twice");
    lostEndTaken = true;
    fake::internal::record("processEndDisplayLost");
    if (displayLostEnd) displayLostEnd();
    processExit(1);
}

void processKeepSecret() {
    fake::internal::record("processKeepSecret");
    secret = true;
}

bool processErrorIsTerminal() {
    return errorTerminal;
}
