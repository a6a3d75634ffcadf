#include "platform/posix/pairing.h"

#include <sys/random.h>

#include <cstdint>

#include "platform/clock.h"

namespace {
constexpr size_t failuresKept = 1024; // addresses remembered; the oldest goes first
constexpr size_t tokensKept = 64;     // paired devices; the oldest goes first

bool randomBytes(uint8_t* into, size_t count) {
    size_t got = 0;
    while (got < count) {
        ssize_t n = getrandom(into + got, count - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// The same time whatever the texts hold, so that a guess learns nothing from
// how long the comparison took; only the length may differ in time.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= unsigned(uint8_t(a[i]) ^ uint8_t(b[i]));
    return diff == 0;
}

PinFailures& failuresOf(Pairing& pairing, const std::string& address) {
    for (PinFailures& f : pairing.failures)
        if (f.address == address) return f;
    if (pairing.failures.size() >= failuresKept) pairing.failures.erase(pairing.failures.begin());
    pairing.failures.push_back(PinFailures{address});
    return pairing.failures.back();
}

// A lockout that has run out starts the count afresh.
bool lockedNow(PinFailures& f, int32_t now) {
    if (!f.locked) return false;
    if (clockSince(now, f.lockedUntil) < 0) return true;
    f.locked = false;
    f.count = 0;
    return false;
}
} // namespace

std::string pairingRandomPin() {
    // Rejection keeps every PIN equally likely: 4,294,000,000 is a whole
    // number of millions.
    constexpr uint32_t pinRange = 1000000, fair = 4294000000u;
    uint32_t value = 0;
    do {
        if (!randomBytes(reinterpret_cast<uint8_t*>(&value), sizeof value)) return "";
    } while (value >= fair);
    std::string pin = std::to_string(value % pinRange);
    return std::string(size_t(pinDigits) - pin.size(), '0') + pin;
}

std::string pairingRandomToken() {
    uint8_t bytes[tokenBytes];
    if (!randomBytes(bytes, sizeof bytes)) return "";
    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (uint8_t b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

PinAnswer pairingTry(Pairing& pairing, const std::string& address, const std::string& pin,
                     int32_t now, std::string& token) {
    PinFailures& f = failuresOf(pairing, address);
    if (lockedNow(f, now)) return PinAnswer::locked;
    if (pairing.pin.size() != size_t(pinDigits) || !sameText(pin, pairing.pin)) {
        if (++f.count >= pinAttemptsAllowed) {
            f.locked = true;
            f.lockedUntil = clockAdd(now, pinLockoutMs);
        }
        return PinAnswer::wrong;
    }
    f.count = 0;
    token = pairingRandomToken();
    if (token.empty()) return PinAnswer::wrong;
    if (pairing.tokens.size() >= tokensKept) pairing.tokens.erase(pairing.tokens.begin());
    pairing.tokens.push_back(token);
    return PinAnswer::paired;
}

bool pairingKnows(const Pairing& pairing, const std::string& token) {
    bool known = false;
    for (const std::string& t : pairing.tokens)
        known |= !token.empty() && sameText(token, t);
    return known;
}
