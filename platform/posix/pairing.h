#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/remote.h"

// Shared between the real platform's remote controls only: pairing a device by
// the run's PIN, and the tokens that paired devices carry. One thread at a time
// (the listener's). Times are ShowClock milliseconds.
//
// A guess is weighed only while the listener's budget of wrong PINs allows:
// pinWrongBurst at once, then one more every pinWrongRefillMs, whatever
// address it comes from; beyond it every PIN, the right one too, is refused
// unread. So at most pinWrongBurst + t / pinWrongRefillMs guesses are ever
// weighed in a time t, each with a chance of 1 in 10^pinDigits.

constexpr int pinDigits = remotePinDigits;
constexpr int pinAttemptsAllowed = 5;      // wrong PINs from one address before it is locked out
constexpr int32_t pinLockoutMs = 60000;    // how long
constexpr int pinWrongBurst = 10;          // wrong PINs weighed at once, from anywhere
constexpr int32_t pinWrongRefillMs = 6000; // then one more per this: ten a minute
constexpr int pinWrongPerPin = 10;         // wrong PINs after which a made PIN is replaced
constexpr size_t pinAddressesKept = 1024;  // addresses (an IPv6 /64 as one) remembered
constexpr size_t tokensKept = 64;          // paired devices; the next is refused
constexpr int tokenBytes = 16;             // 128 bits, written as 32 hex digits

struct PinFailures {
    std::string address;     // pairingAddressKey's
    int count = 0;           // wrong PINs since the last lockout or right PIN
    int32_t lastWrong = 0;   // when the last of them came
    int32_t lockedUntil = 0; // valid while locked
    bool locked = false;
};

struct Pairing {
    std::string pin;                   // pinDigits digits
    bool pinGiven = false;             // the user's own (remotePin): never replaced
    std::vector<std::string> tokens;   // one per paired device, good until the program ends
    std::vector<PinFailures> failures; // per address, at most pinAddressesKept
    std::vector<std::string> retired;  // PINs replaced, never to pair again (the last 4096)
    int wrongOfPin = 0;                // wrong PINs weighed against this PIN
    int budget = pinWrongBurst;        // wrong PINs that may still be weighed now
    int32_t refilledAt = 0;            // when the budget last grew (or started)
    bool budgetStarted = false;
    int pinChanges = 0; // how often the PIN was replaced
};

// refused: the listener's budget is spent (nothing was weighed; try again in
// pairingWaitMs); full: tokensKept devices are paired and no more are taken.
enum class PinAnswer { paired, wrong, locked, refused, full };

// From the system's random source; "" when it cannot be read.
std::string pairingRandomPin();
std::string pairingRandomToken();
// A pairing for a run: the PIN given (pinDigits digits, the user's own), or a
// made one when `given` is ""; its pin is "" when the random source fails.
Pairing pairingStart(const std::string& given);
// The part of a peer's address that counts as one: an IPv4 address (also one
// mapped into IPv6), an IPv6 address's first 64 bits; else the text itself.
std::string pairingAddressKey(const std::string& address);
// A PIN from `address` at `now`: paired sets `token` to a new device's token.
PinAnswer pairingTry(Pairing& pairing, const std::string& address, const std::string& pin,
                     int32_t now, std::string& token);
// Milliseconds until the budget weighs another PIN at `now`; 0: it does now.
int32_t pairingWaitMs(const Pairing& pairing, int32_t now);
// Compared in constant time against every token; "" is never known.
bool pairingKnows(const Pairing& pairing, const std::string& token);
