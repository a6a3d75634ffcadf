#include "platform/posix/pairing.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <cstdint>
#include <cstring>

#include "platform/clock.h"

namespace {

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

// The entry of an address that has one, else nullptr.
PinFailures* failuresOf(Pairing& pairing, const std::string& key) {
    for (PinFailures& f : pairing.failures)
        if (f.address == key) return &f;
    return nullptr;
}

// An entry that says nothing any more: its lockout, or its last wrong PIN,
// lies a lockout's time back.
bool stale(const PinFailures& f, int32_t now) {
    if (f.locked) return clockSince(now, f.lockedUntil) >= 0;
    return clockSince(now, f.lastWrong) >= pinLockoutMs;
}

// A new entry for `key`, in a stale one's place when the table is full;
// nullptr when every entry still counts, so that no flood of addresses can
// push a locked one out (the listener's budget still bounds that address).
PinFailures* newFailures(Pairing& pairing, const std::string& key, int32_t now) {
    if (pairing.failures.size() < pinAddressesKept) {
        pairing.failures.push_back(PinFailures{key});
        return &pairing.failures.back();
    }
    for (PinFailures& f : pairing.failures)
        if (stale(f, now)) {
            f = PinFailures{key};
            return &f;
        }
    return nullptr;
}

// A lockout that has run out starts the count afresh.
bool lockedNow(PinFailures& f, int32_t now) {
    if (!f.locked) return false;
    if (clockSince(now, f.lockedUntil) < 0) return true;
    f.locked = false;
    f.count = 0;
    return false;
}

// The budget grows by one every pinWrongRefillMs up to pinWrongBurst.
void refill(Pairing& pairing, int32_t now) {
    if (!pairing.budgetStarted) {
        pairing.budgetStarted = true;
        pairing.refilledAt = now;
    }
    int32_t elapsed = clockSince(now, pairing.refilledAt);
    if (elapsed < pinWrongRefillMs) return;
    int64_t grown = pairing.budget + int64_t(elapsed / pinWrongRefillMs);
    pairing.budget = grown >= pinWrongBurst ? pinWrongBurst : int(grown);
    pairing.refilledAt =
        pairing.budget == pinWrongBurst
            ? now
            : clockAdd(pairing.refilledAt, (elapsed / pinWrongRefillMs) * pinWrongRefillMs);
}

bool knownPin(const Pairing& pairing, const std::string& pin) {
    if (sameText(pin, pairing.pin)) return true;
    for (const std::string& old : pairing.retired)
        if (old == pin) return true;
    return false;
}

// A made PIN that has met pinWrongPerPin wrong ones is replaced by one never
// used in this run; the old one is kept so that it never pairs again.
void replacePin(Pairing& pairing) {
    constexpr size_t retiredKept = 4096;
    std::string fresh;
    do {
        fresh = pairingRandomPin();
        if (fresh.empty()) return; // no random source now: the old PIN stays, still budgeted
    } while (knownPin(pairing, fresh));
    if (pairing.retired.size() >= retiredKept) pairing.retired.erase(pairing.retired.begin());
    pairing.retired.push_back(pairing.pin);
    pairing.pin = fresh;
    pairing.wrongOfPin = 0;
    ++pairing.pinChanges;
}

void countWrong(Pairing& pairing, PinFailures* f, int32_t now) {
    --pairing.budget;
    if (f && ++f->count >= pinAttemptsAllowed) {
        f->locked = true;
        f->lockedUntil = clockAdd(now, pinLockoutMs);
    }
    if (f) f->lastWrong = now;
    if (++pairing.wrongOfPin >= pinWrongPerPin && !pairing.pinGiven) replacePin(pairing);
}
} // namespace

std::string pairingRandomPin() {
    // Rejection keeps every PIN equally likely: the values below `fair` are a
    // whole number of PIN ranges.
    constexpr uint64_t pinRange = 10000000000u, fair = 18446744070000000000u;
    static_assert(pinDigits == 10 && fair % pinRange == 0 && fair > UINT64_MAX - pinRange);
    uint64_t value = 0;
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

Pairing pairingStart(const std::string& given) {
    Pairing pairing;
    pairing.pinGiven = !given.empty();
    pairing.pin = pairing.pinGiven ? given : pairingRandomPin();
    return pairing;
}

std::string pairingAddressKey(const std::string& address) {
    in6_addr six{};
    if (inet_pton(AF_INET6, address.c_str(), &six) != 1) return address;
    if (IN6_IS_ADDR_V4MAPPED(&six)) return address.substr(address.rfind(':') + 1);
    char text[INET6_ADDRSTRLEN];
    std::memset(six.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &six, text, sizeof text);
    return std::string(text) + "/64";
}

PinAnswer pairingTry(Pairing& pairing, const std::string& address, const std::string& pin,
                     int32_t now, std::string& token) {
    if (pairing.tokens.size() >= tokensKept) return PinAnswer::full;
    std::string key = pairingAddressKey(address);
    PinFailures* f = failuresOf(pairing, key);
    if (f && lockedNow(*f, now)) return PinAnswer::locked;
    refill(pairing, now);
    if (pairing.budget <= 0) return PinAnswer::refused;
    if (pairing.pin.size() != size_t(pinDigits) || !sameText(pin, pairing.pin)) {
        countWrong(pairing, f ? f : newFailures(pairing, key, now), now);
        return PinAnswer::wrong;
    }
    token = pairingRandomToken();
    if (token.empty()) return PinAnswer::wrong;
    if (f) f->count = 0;
    pairing.tokens.push_back(token);
    return PinAnswer::paired;
}

int32_t pairingWaitMs(const Pairing& pairing, int32_t now) {
    Pairing probe = pairing;
    refill(probe, now);
    if (probe.budget > 0) return 0;
    return pinWrongRefillMs - clockSince(now, probe.refilledAt);
}

bool pairingKnows(const Pairing& pairing, const std::string& token) {
    bool known = false;
    for (const std::string& t : pairing.tokens)
        known |= !token.empty() && sameText(token, t);
    return known;
}
