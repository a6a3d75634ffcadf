#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Shared between the real platform's remote controls only: pairing a device by
// the run's PIN, and the tokens that paired devices carry. One thread at a time
// (the listener's). Times are ShowClock milliseconds.

constexpr int pinDigits = 6;
constexpr int pinAttemptsAllowed = 5;   // wrong PINs from one address before it is locked out
constexpr int32_t pinLockoutMs = 60000; // how long
constexpr int tokenBytes = 16;          // 128 bits, written as 32 hex digits

struct PinFailures {
    std::string address;
    int count = 0;           // wrong PINs since the last lockout or right PIN
    int32_t lockedUntil = 0; // valid while locked
    bool locked = false;
};

struct Pairing {
    std::string pin;                   // pinDigits digits
    std::vector<std::string> tokens;   // one per paired device, good until the program ends
    std::vector<PinFailures> failures; // per address, bounded
};

enum class PinAnswer { paired, wrong, locked };

// From the system's random source; "" when it cannot be read.
std::string pairingRandomPin();
std::string pairingRandomToken();
// A PIN from `address` at `now`: paired sets `token` to a new device's token.
PinAnswer pairingTry(Pairing& pairing, const std::string& address, const std::string& pin,
                     int32_t now, std::string& token);
// Compared in constant time against every token; "" is never known.
bool pairingKnows(const Pairing& pairing, const std::string& token);
