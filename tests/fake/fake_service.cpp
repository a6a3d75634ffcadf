#include "platform/loop.h"
#include "platform/service.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

using fake::internal::record;

namespace {
uint32_t ticksBegun = 0;
bool watchdogOn = false;
} // namespace

void fake::internal::resetLoop() {
    ticksBegun = 0;
    watchdogOn = false;
}

void fake::setServiceWatchdog(bool on) {
    watchdogOn = on;
}

bool serviceWatchdogOn() {
    return watchdogOn;
}

void serviceReady() {
    record("serviceReady");
}

void serviceStatus(const std::string& text) {
    record("serviceStatus " + text);
}

void serviceAlive() {
    record("serviceAlive");
}

void loopWait(int maxMicroseconds) {
    record("loopWait " + std::to_string(maxMicroseconds));
    // Rounds up to whole milliseconds, so even 1 microsecond moves the clock by 1 ms and 1500 move
    // it by 2.
    if (maxMicroseconds > 0) fake::advanceClock((maxMicroseconds + 999) / 1000);
}

void loopTickBegan() {
    ++ticksBegun;
}

uint32_t loopTicksBegun() {
    return ticksBegun;
}
