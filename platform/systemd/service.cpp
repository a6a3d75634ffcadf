#include "platform/service.h"

#include <systemd/sd-daemon.h>

#include <chrono>
#include <cstdlib>

namespace {
// The manager's watchdog time-out is 10 s; one message a second keeps a wide margin.
constexpr auto alivePeriod = std::chrono::seconds(1);

enum class Listener { unknown, none, present };
Listener listener = Listener::unknown;
std::chrono::steady_clock::time_point lastAlive;
bool aliveSent = false;

// The environment is read once: nothing in the program changes NOTIFY_SOCKET.
bool managerListens() {
    if (listener == Listener::unknown)
        listener = std::getenv("NOTIFY_SOCKET") ? Listener::present : Listener::none;
    return listener == Listener::present;
}
} // namespace

void serviceReady() {
    if (managerListens()) sd_notify(0, "READY=1");
}

void serviceStatus(const std::string& text) {
    if (!managerListens()) return;
    std::string message = "STATUS=" + text;
    sd_notify(0, message.c_str());
}

bool serviceWatchdogOn() {
    return managerListens() && sd_watchdog_enabled(0, nullptr) > 0;
}

void serviceAlive() {
    if (!managerListens()) return;
    auto now = std::chrono::steady_clock::now();
    if (aliveSent && now - lastAlive < alivePeriod) return;
    aliveSent = true;
    lastAlive = now;
    sd_notify(0, "WATCHDOG=1");
}
