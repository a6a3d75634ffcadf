/*
 * Simulates a keyboard that is examined in steps. Tests change the physical keys directly or
 * through a script, and inputKeyboardRefresh takes one script step and copies the physical keys
 * into a snapshot. inputKeyReleased then reports a release once, when a key it has seen down is
 * found up. Injected keys and hold jumps take a separate way: they are queued, become pending at
 * the next refresh and are used up when read.
 */
#include <array>
#include <deque>
#include <string>

#include "platform/input.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
constexpr int keyCount = 256;
std::array<bool, keyCount> physical{};
std::array<bool, keyCount> examined{};
// Set when inputKeyReleased finds the key down, so a key must be asked about while it is down for
// its release to be reported; tapUnseen gets round this.
std::array<bool, keyCount> seenDown{};
std::array<bool, keyCount> tappedUnseen{};
std::deque<fake::KeyChange> script;
std::vector<int> reported;
std::function<void(int)> hook;
bool focus = true;
int examinations = 0;
int limit = 0;
// Remote keys and hold jumps, as the real facility holds them.
std::array<bool, keyCount> injectedQueued{};
std::array<bool, keyCount> injectedPending{};
// -1 means no jump, since hold 0 is a valid target.
int queuedJump = -1;
int pendingJump = -1;

using fake::internal::record;

bool validKey(int code) {
    return code >= 0 && code < keyCount;
}

void applyChange(const fake::KeyChange& change) {
    for (int code : change.down)
        if (validKey(code)) physical[code] = true;
    // Done after the downs, so a code in both lists ends up released.
    for (int code : change.up)
        if (validKey(code)) physical[code] = false;
}
} // namespace

namespace fake {
namespace internal {
void resetInput() {
    physical.fill(false);
    examined.fill(false);
    seenDown.fill(false);
    tappedUnseen.fill(false);
    script.clear();
    reported.clear();
    hook = nullptr;
    focus = true;
    examinations = 0;
    limit = 0;
    injectedQueued.fill(false);
    injectedPending.fill(false);
    queuedJump = pendingJump = -1;
}
} // namespace internal

void keyDown(int code) {
    if (validKey(code)) physical[code] = true;
}
void keyUp(int code) {
    if (validKey(code)) physical[code] = false;
}
void tapUnseen(int code) {
    if (validKey(code)) tappedUnseen[code] = true;
}
void scriptExamination(const KeyChange& change) {
    script.push_back(change);
}
void scriptIdleExaminations(int count) {
    for (int i = 0; i < count; ++i)
        script.push_back(KeyChange{});
}
void tapKeys(const std::vector<int>& codes) {
    // The first examination finds the keys down and the second finds them up, so a caller asking
    // after each gets the releases at the second.
    script.push_back(KeyChange{codes, {}});
    script.push_back(KeyChange{{}, codes});
}
void setKeyboardFocus(bool focused) {
    focus = focused;
}
int keyboardExaminations() {
    return examinations;
}
const std::vector<int>& releasesReported() {
    return reported;
}
void onExamination(std::function<void(int)> h) {
    hook = std::move(h);
}
void setExaminationLimit(int e) {
    limit = e;
}
} // namespace fake

bool inputKeyboardInit() {
    record("inputKeyboardInit");
    return !fake::failures().inputKeyboardInit;
}

bool inputMouseInit() {
    record("inputMouseInit");
    return !fake::failures().inputMouseInit;
}

void inputKeyboardRefresh() {
    record("inputKeyboardRefresh");
    examinations++;
    // Merged rather than copied, so a key not yet asked about stays pending. Two injections before
    // it is read give one release.
    for (int code = 0; code < keyCount; ++code)
        injectedPending[code] = injectedPending[code] || injectedQueued[code];
    injectedQueued.fill(false);
    if (queuedJump >= 0) pendingJump = queuedJump;
    queuedJump = -1;
    // Ends a loop that would otherwise run on: with a limit of 5 the sixth refresh throws. A limit
    // of 0 switches this off.
    if (limit > 0 && examinations > limit) throw fake::LoopLimit{limit};
    fake::advanceClock(fake::internal::autoAdvance());
    if (!script.empty()) {
        applyChange(script.front());
        script.pop_front();
    }
    examined = physical;
    // Marked as seen down though the snapshot shows it up, so the next inputKeyReleased reports a
    // release.
    for (int code = 0; code < keyCount; ++code)
        if (tappedUnseen[code]) seenDown[code] = true;
    tappedUnseen.fill(false);
    // Runs after the snapshot, so keys the hook presses show at the next refresh.
    if (hook) hook(examinations);
}

void inputMouseRefresh() {
    record("inputMouseRefresh");
}

void inputKeyboardDiscard() {
    record("inputKeyboardDiscard");
    tappedUnseen.fill(false);
    seenDown.fill(false);
}

bool inputKeyReleased(int scanCode) {
    // Comes before the focus test, so injected keys are reported even without focus.
    if (validKey(scanCode) && injectedPending[scanCode]) {
        injectedPending[scanCode] = false;
        reported.push_back(scanCode);
        return true;
    }
    if (!focus || !validKey(scanCode)) return false;
    if (examined[scanCode]) {
        seenDown[scanCode] = true;
        return false;
    }
    if (!seenDown[scanCode]) return false;
    seenDown[scanCode] = false;
    reported.push_back(scanCode);
    return true;
}

void inputInjectKey(int scanCode) {
    record("inputInjectKey " + std::to_string(scanCode));
    if (validKey(scanCode)) injectedQueued[scanCode] = true;
}

void inputInjectHoldJump(int hold) {
    record("inputInjectHoldJump " + std::to_string(hold));
    if (hold >= 0) queuedJump = hold;
}

int inputHoldJump() {
    int hold = pendingJump;
    pendingJump = -1;
    return hold;
}
