// What the remote controls read from the network and how they pair a device:
// the PIN and token from the random source, the lockout after five wrong PINs,
// the listener's budget of wrong PINs, the PIN replaced, the bound of devices,
// the Host rule,
// the command paths, the PIN form, the token's headers, the Origin rule, the
// state's JSON and the OSC commands.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/lo/osc_parse.h"
#include "platform/posix/pairing.h"
#include "platform/posix/remote_request.h"

namespace {
TEST(Pairing, PinsAreTenDigitsAndVary) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string pin = pairingRandomPin();
        ASSERT_EQ(pin.size(), 10u);
        EXPECT_EQ(pin.find_first_not_of("0123456789"), std::string::npos);
        seen.insert(pin);
    }
    EXPECT_EQ(seen.size(), 20u);
}

// 32 digits of four bits each make the 128 bits; capital hex digits would fail here.
TEST(Pairing, TokensAre128BitsInHexAndVary) {
    std::string a = pairingRandomToken(), b = pairingRandomToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

const std::string given = "1234567890", wrongPin = "0000000000";

TEST(Pairing, FiveWrongPinsLockAnAddressOutForAMinute) {
    Pairing pairing = pairingStart(given);
    std::string token;
    const int32_t t0 = -5000; // close to the clock's sign change on purpose
    for (int i = 0; i < pinAttemptsAllowed; ++i)
        EXPECT_EQ(pairingTry(pairing, "10.0.0.2", wrongPin, t0 + i, token), PinAnswer::wrong);
    EXPECT_EQ(pairingTry(pairing, "10.0.0.2", given, t0 + 10, token), PinAnswer::locked);
    EXPECT_EQ(pairingTry(pairing, "10.0.0.2", given, t0 + 4 + pinLockoutMs - 1, token),
              PinAnswer::locked);
    EXPECT_EQ(pairingTry(pairing, "10.0.0.3", given, t0 + 20, token), PinAnswer::paired)
        << "another address is not locked";
    EXPECT_EQ(pairingTry(pairing, "10.0.0.2", given, t0 + 4 + pinLockoutMs, token),
              PinAnswer::paired);
    EXPECT_TRUE(pairingKnows(pairing, token));
}

TEST(Pairing, ARightPinStartsTheCountAfresh) {
    Pairing pairing = pairingStart(given);
    std::string token;
    for (int i = 0; i < pinAttemptsAllowed - 1; ++i)
        pairingTry(pairing, "a", wrongPin, 0, token);
    EXPECT_EQ(pairingTry(pairing, "a", given, 0, token), PinAnswer::paired);
    for (int i = 0; i < pinAttemptsAllowed - 1; ++i)
        EXPECT_EQ(pairingTry(pairing, "a", wrongPin, 0, token), PinAnswer::wrong);
    EXPECT_EQ(pairingTry(pairing, "a", given, 0, token), PinAnswer::paired);
}

TEST(Pairing, OnlyTheTokensGivenOutAreKnown) {
    Pairing pairing = pairingStart(given);
    std::string first, second;
    ASSERT_EQ(pairingTry(pairing, "a", given, 0, first), PinAnswer::paired);
    ASSERT_EQ(pairingTry(pairing, "b", given, 0, second), PinAnswer::paired);
    EXPECT_NE(first, second);
    EXPECT_TRUE(pairingKnows(pairing, first));
    EXPECT_TRUE(pairingKnows(pairing, second));
    std::string changed = first;
    changed[31] = changed[31] == '0' ? '1' : '0';
    EXPECT_FALSE(pairingKnows(pairing, changed));
    EXPECT_FALSE(pairingKnows(pairing, ""));
    EXPECT_FALSE(pairingKnows(pairing, first.substr(0, 31)));
    EXPECT_FALSE(pairingKnows(Pairing{}, ""));
}

TEST(Pairing, NoPinPairsWhenTheRunHasNone) {
    Pairing pairing;
    std::string token;
    EXPECT_EQ(pairingTry(pairing, "a", "", 0, token), PinAnswer::wrong);
}

// Guesses from `addresses` distinct addresses, one every `everyMs` for `forMs`:
// how they were answered.
std::map<PinAnswer, int> storm(Pairing& pairing, int addresses, int32_t everyMs, int32_t forMs) {
    std::map<PinAnswer, int> answers;
    std::string token;
    int n = 0;
    for (int32_t t = 0; t < forMs; t += everyMs, ++n) {
        std::string address = "10." + std::to_string(n % addresses / 65536) + "." +
                              std::to_string(n % addresses / 256 % 256) + "." +
                              std::to_string(n % addresses % 256);
        std::string guess = std::to_string(5000000000LL + n);
        ++answers[pairingTry(pairing, address, guess, t, token)];
    }
    return answers;
}

TEST(Pairing, TheListenersBudgetWeighsFewGuessesFromAnyNumberOfAddresses) {
    struct Case {
        int addresses;
        int32_t everyMs, forMs;
    };
    const Case cases[] = {
        {1, 1, 20000},         // one address, as fast as it can
        {5000, 1, 20000},      // 1,000 a second from 5,000 addresses for 20 s
        {100000, 10, 3600000}, // 100 a second from 100,000 addresses for an hour
    };
    for (const Case& c : cases) {
        Pairing pairing = pairingStart(given);
        std::map<PinAnswer, int> answers = storm(pairing, c.addresses, c.everyMs, c.forMs);
        int bound = pinWrongBurst + c.forMs / pinWrongRefillMs;
        EXPECT_LE(answers[PinAnswer::wrong], bound) << c.addresses;
        EXPECT_EQ(answers[PinAnswer::paired], 0);
        EXPECT_GT(answers[PinAnswer::refused] + answers[PinAnswer::locked],
                  c.forMs / c.everyMs - bound - 1);
        EXPECT_LE(pairing.failures.size(), pinAddressesKept);
    }
}

// The chance that any guess pairs during a talk of 16 hours under a
// sustained attack: at most (burst + 16 h / refill) weighed guesses, each
// with a chance of 1 in 10^10.
TEST(Pairing, AGuessPairsDuringAWholeTalkWithAChanceBelowOneInAMillion) {
    const double talkMs = 16.0 * 3600 * 1000;
    double weighed = pinWrongBurst + talkMs / pinWrongRefillMs;
    EXPECT_LT(weighed / std::pow(10.0, pinDigits), 1e-6);
}

TEST(Pairing, TheRightPinWaitsUnweighedWhileTheBudgetIsSpent) {
    Pairing pairing = pairingStart(given);
    std::string token;
    for (int i = 0; i < pinWrongBurst; ++i)
        ASSERT_EQ(pairingTry(pairing, "10.1.0." + std::to_string(i), wrongPin, 0, token),
                  PinAnswer::wrong);
    EXPECT_EQ(pairingWaitMs(pairing, 1), pinWrongRefillMs - 1);
    EXPECT_EQ(pairingTry(pairing, "10.2.0.1", given, 1, token), PinAnswer::refused);
    EXPECT_EQ(pairingTry(pairing, "10.2.0.1", given, pinWrongRefillMs - 1, token),
              PinAnswer::refused);
    EXPECT_EQ(pairingWaitMs(pairing, pinWrongRefillMs), 0);
    EXPECT_EQ(pairingTry(pairing, "10.2.0.1", given, pinWrongRefillMs, token), PinAnswer::paired);
    EXPECT_EQ(pairing.pin, given) << "the user's own PIN is never replaced";
    EXPECT_EQ(pairing.pinChanges, 0);
}

TEST(Pairing, AMadePinIsReplacedAfterTenWrongAndTheOldOneNeverPairsAgain) {
    Pairing pairing = pairingStart("");
    ASSERT_EQ(pairing.pin.size(), 10u);
    std::string old = pairing.pin, token;
    for (int i = 0; i < pinWrongPerPin; ++i)
        EXPECT_EQ(pairingTry(pairing, "10.1.0." + std::to_string(i), wrongPin, i, token),
                  PinAnswer::wrong);
    EXPECT_EQ(pairing.pinChanges, 1);
    ASSERT_NE(pairing.pin, old);
    EXPECT_EQ(pairing.pin.size(), 10u);
    int32_t later = 2 * pinWrongRefillMs;
    EXPECT_EQ(pairingTry(pairing, "10.2.0.1", old, later, token), PinAnswer::wrong);
    EXPECT_EQ(pairingTry(pairing, "10.2.0.1", pairing.pin, later, token), PinAnswer::paired);
}

TEST(Pairing, ALockedAddressStaysLockedThroughAStormFromOthers) {
    Pairing pairing = pairingStart(given);
    std::string token;
    for (int i = 0; i < pinAttemptsAllowed; ++i)
        pairingTry(pairing, "192.0.2.1", wrongPin, 0, token);
    for (int32_t t = 1; t < pinLockoutMs - 1; t += 5) {
        std::string address =
            "10.0." + std::to_string(t / 256 % 256) + "." + std::to_string(t % 256);
        pairingTry(pairing, address, wrongPin, t, token);
    }
    EXPECT_EQ(pairingTry(pairing, "192.0.2.1", given, pinLockoutMs - 1, token), PinAnswer::locked);
}

TEST(Pairing, AddressesThatCountAsOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"::ffff:127.0.0.1", "127.0.0.1"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::9", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, key] : cases)
        EXPECT_EQ(pairingAddressKey(address), key) << address;
    Pairing pairing = pairingStart(given);
    std::string token;
    for (int i = 0; i < pinAttemptsAllowed; ++i)
        pairingTry(pairing, "2001:db8:1:2::" + std::to_string(i + 1), wrongPin, 0, token);
    EXPECT_EQ(pairingTry(pairing, "2001:db8:1:2::ff", given, 1, token), PinAnswer::locked);
    EXPECT_EQ(pairingTry(pairing, "2001:db8:1:3::1", given, 1, token), PinAnswer::paired);
}

TEST(Pairing, TheBoundOfDevicesRefusesNewOnesAndKeepsTheFirst) {
    Pairing pairing = pairingStart(given);
    std::string first, token;
    ASSERT_EQ(pairingTry(pairing, "10.0.0.1", given, 0, first), PinAnswer::paired);
    for (size_t i = 1; i < tokensKept; ++i)
        ASSERT_EQ(pairingTry(pairing, "10.0.0.2", given, 0, token), PinAnswer::paired);
    EXPECT_EQ(pairingTry(pairing, "10.0.0.3", given, 0, token), PinAnswer::full);
    EXPECT_EQ(pairing.tokens.size(), tokensKept);
    EXPECT_TRUE(pairingKnows(pairing, first));
}

TEST(RemoteRequest, OnlyTheHostsServed) {
    const std::vector<std::string> served = {"192.168.1.20", "[fd00::2]", "127.0.0.1"};
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.20:8780", true},
        {"192.168.1.20", true},
        {"[fd00::2]:8780", true},
        {"[FD00::2]", true},
        {"127.0.0.1:8780", true},
        {"localhost", true},
        {"LocalHost:8780", true},
        {"192.168.1.20:8781", false},
        {"attacker.example", false},
        {"attacker.example:8780", false},
        {"192.168.1.2", false},
        {"localhost.attacker.example", false},
        {"", false},
        {":8780", false},
    };
    for (const auto& [host, ok] : cases)
        EXPECT_EQ(remoteHostAllowed(host, served, 8780), ok) << host;
    EXPECT_FALSE(remoteHostAllowed("", {""}, 8780));
}

TEST(RemoteRequest, CommandPaths) {
    struct Case {
        const char* path;
        bool ok;
        RemoteKind kind;
        int hold;
    };
    const Case cases[] = {
        {"/api/next", true, RemoteKind::next, 0},
        {"/api/back", true, RemoteKind::back, 0},
        {"/api/black", true, RemoteKind::black, 0},
        {"/api/quiet", true, RemoteKind::quiet, 0},
        {"/api/normal", true, RemoteKind::normal, 0},
        {"/api/clock/pause", true, RemoteKind::pause, 0},
        {"/api/clock/pause/", false, {}, 0},
        {"/api/clock", false, {}, 0},
        {"/api/hold/0", true, RemoteKind::hold, 0},
        {"/api/hold/17", true, RemoteKind::hold, 17},
        {"/api/hold/100", true, RemoteKind::hold, 100},
        {"/api/hold/101", false, {}, 0},
        {"/api/hold/", false, {}, 0},
        {"/api/hold/-1", false, {}, 0},
        {"/api/hold/1x", false, {}, 0},
        {"/api/hold/0007", false, {}, 0},
        {"/api/next/", false, {}, 0},
        {"/api/status", false, {}, 0},
        {"/API/NEXT", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        RemoteCommand command{RemoteKind::quiet, -5};
        EXPECT_EQ(remoteCommandPath(c.path, command), c.ok) << c.path;
        if (!c.ok) continue;
        EXPECT_EQ(command.kind, c.kind) << c.path;
        EXPECT_EQ(command.hold, c.hold) << c.path;
    }
}

TEST(RemoteRequest, PinForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"pin=1234567890", "1234567890"},
        {"x=1&pin=0000000001", "0000000001"},
        {"pin=123456789", ""},
        {"pin=12345678901", ""},
        {"pin=12a4567890", ""},
        {"pin=123456", ""}, // a PIN of the old length
        {"pin=", ""},
        {"", ""},
        {"xpin=1234567890", ""},
        {"pin=1234567890&pin=0987654321", "1234567890"},
    };
    for (const auto& [body, pin] : cases)
        EXPECT_EQ(remoteFormPin(body), pin) << body;
}

TEST(RemoteRequest, TokenHeaders) {
    // Thirty-two lower-case hex digits, the form pairingRandomToken gives; the cases with 31
    // digits or with G break the length and the alphabet in turn.
    const std::string token(32, 'a');
    EXPECT_EQ(remoteCookieToken("velandor=" + token), token);
    EXPECT_EQ(remoteCookieToken("theme=dark;  velandor=" + token + "; x=y"), token);
    EXPECT_EQ(remoteCookieToken("xvelandor=" + token), "");
    EXPECT_EQ(remoteCookieToken("velandor=" + token.substr(1)), "");
    EXPECT_EQ(remoteCookieToken("velandor=" + std::string(32, 'G')), "");
    EXPECT_EQ(remoteBearerToken("Bearer " + token), token);
    EXPECT_EQ(remoteBearerToken("Basic " + token), "");
    EXPECT_EQ(remoteBearerToken("Bearer"), "");
    EXPECT_EQ(remoteBearerToken(""), "");
}

TEST(RemoteRequest, OnlyThePagesOwnOrigin) {
    EXPECT_TRUE(remoteOriginAllowed("", "10.0.0.1:8780", false)); // a script
    // Scheme, host and port must all agree with the Host header, and the last argument decides the
    // scheme: true calls for https, false for http.
    EXPECT_TRUE(remoteOriginAllowed("http://10.0.0.1:8780", "10.0.0.1:8780", false));
    EXPECT_TRUE(remoteOriginAllowed("https://10.0.0.1:8780", "10.0.0.1:8780", true));
    EXPECT_FALSE(remoteOriginAllowed("http://10.0.0.1:8780", "10.0.0.1:8780", true));
    EXPECT_FALSE(remoteOriginAllowed("http://evil.example", "10.0.0.1:8780", false));
    EXPECT_FALSE(remoteOriginAllowed("http://10.0.0.1:8781", "10.0.0.1:8780", false));
    EXPECT_FALSE(remoteOriginAllowed("null", "10.0.0.1:8780", false));
    // The scheme put before an empty host would equal this Origin exactly, so an empty host has to
    // be refused in its own right.
    EXPECT_FALSE(remoteOriginAllowed("http://", "", false));
}

TEST(RemoteRequest, StateAsJson) {
    RemoteStatus status{3, "Zitat \"A\\B\"\n", 4, "Ende", 75, 1, 4};
    EXPECT_EQ(remoteStatusJson(status),
              "{\"hold\":3,\"label\":\"Zitat \\\"A\\\\B\\\"\\u000a\",\"next\":4,"
              "\"nextLabel\":\"Ende\",\"elapsed\":75,\"black\":1,\"picture\":4,"
              "\"notes\":\"\",\"clockPaused\":false,\"keysSwapped\":false,\"holds\":[]}");
}

// The talk's clock: remaining and behind only where the talk has a slot and a plan.
TEST(RemoteRequest, StateAsJsonWithNotesClockAndHolds) {
    RemoteStatus status{1, "A", 2, "B", 75, 0, -1};
    status.notes = "Erst \"fragen\"\nDann zeigen";
    status.hasRemaining = 1;
    status.remainingSeconds = -12;
    status.hasBehind = 1;
    status.behindSeconds = 30;
    status.clockPaused = 1;
    status.keysSwapped = 1;
    status.holds = {"A", "B", "Größe"};
    EXPECT_EQ(remoteStatusJson(status),
              "{\"hold\":1,\"label\":\"A\",\"next\":2,\"nextLabel\":\"B\",\"elapsed\":75,"
              "\"black\":0,\"picture\":-1,\"notes\":\"Erst \\\"fragen\\\"\\u000aDann zeigen\","
              "\"remaining\":-12,\"behind\":30,\"clockPaused\":true,\"keysSwapped\":true,"
              "\"holds\":[\"A\",\"B\",\"Größe\"]}");
    status.hasBehind = 0;
    status.hasRemaining = 0;
    std::string json = remoteStatusJson(status);
    EXPECT_EQ(json.find("remaining"), std::string::npos);
    EXPECT_EQ(json.find("behind"), std::string::npos);
}

TEST(RemoteRequest, PicturePath) {
    struct Case {
        const char* path;
        bool ok;
        RemotePicture which;
    };
    constexpr RemotePicture next = RemotePicture::next, current = RemotePicture::current;
    const Case cases[] = {
        {"/api/picture/next", true, next},     {"/api/picture/current", true, current},
        {"/api/picture/next/", false, next},   {"/api/picture/current/", false, next},
        {"/api/picture", false, next},         {"/api/picture/4", false, next},
        {"/API/picture/next", false, next},    {"api/picture/next", false, next},
        {"/api/picture/nextx", false, next},   {"/api/picture/currentx", false, next},
        {"/api/picture/Current", false, next}, {"", false, next},
    };
    for (const Case& c : cases) {
        RemotePicture which = c.which == next ? current : next; // must be set when it is a picture
        EXPECT_EQ(remotePicturePath(c.path, which), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(which, c.which) << c.path;
        }
    }
    RemoteCommand command;
    EXPECT_FALSE(remoteCommandPath("/api/picture/next", command)); // a picture is no command
}

// One OSC message as a desk sends it.
std::vector<unsigned char> oscBytes(const char* path, const char* types, double value) {
    // Adds one argument per letter of types, in order. The letter s adds the text 7 whatever value
    // is, so that a string which looks like a valid hold can be tried.
    lo_message m = lo_message_new();
    for (const char* t = types; *t; ++t) {
        if (*t == 'i') lo_message_add_int32(m, int32_t(value));
        if (*t == 'f') lo_message_add_float(m, float(value));
        if (*t == 'd') lo_message_add_double(m, value);
        if (*t == 's') lo_message_add_string(m, "7");
    }
    size_t size = 0;
    // Given no buffer, liblo allocates one and sets size. The caller owns it, apart from the
    // message, so the bytes are copied out and both are freed.
    void* data = lo_message_serialise(m, path, nullptr, &size);
    std::vector<unsigned char> bytes(static_cast<unsigned char*>(data),
                                     static_cast<unsigned char*>(data) + size);
    std::free(data);
    lo_message_free(m);
    return bytes;
}

TEST(OscCommand, PathsAndHoldArguments) {
    struct Case {
        const char* path;
        const char* types;
        double value;
        bool ok;
        RemoteKind kind;
        int hold;
    };
    const Case cases[] = {
        {"/velandor/next", "", 0, true, RemoteKind::next, 0},
        {"/velandor/next", "i", 1, true, RemoteKind::next, 0}, // a desk's button value
        {"/velandor/back", "", 0, true, RemoteKind::back, 0},
        {"/velandor/black", "", 0, true, RemoteKind::black, 0},
        {"/velandor/quiet", "", 0, true, RemoteKind::quiet, 0},
        {"/velandor/normal", "", 0, true, RemoteKind::normal, 0},
        {"/velandor/pause", "", 0, true, RemoteKind::pause, 0},
        {"/velandor/hold", "i", 7, true, RemoteKind::hold, 7},
        {"/velandor/hold", "f", 12, true, RemoteKind::hold, 12},
        {"/velandor/hold", "d", 100, true, RemoteKind::hold, 100},
        {"/velandor/hold", "f", 2.5, false, {}, 0},
        {"/velandor/hold", "i", 101, false, {}, 0},
        {"/velandor/hold", "i", -1, false, {}, 0},
        {"/velandor/hold", "s", 0, false, {}, 0},
        {"/velandor/hold", "", 0, false, {}, 0},
        {"/velandor/nextx", "", 0, false, {}, 0},
        {"/other/next", "", 0, false, {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = oscBytes(c.path, c.types, c.value);
        RemoteCommand command{RemoteKind::quiet, -5};
        EXPECT_EQ(oscCommand(bytes.data(), bytes.size(), command), c.ok)
            << c.path << " " << c.types;
        if (!c.ok) continue;
        EXPECT_EQ(command.kind, c.kind) << c.path;
        EXPECT_EQ(command.hold, c.hold) << c.path;
    }
}

// The whole message is 24 bytes: 16 for the padded path, 4 for the type tag and 4 for the number.
// Every shorter length is tried, from 0 up to 23; at 20 the path and tag are complete and only the
// number is absent.
TEST(OscCommand, BrokenDatagramsAreNoCommand) {
    std::vector<unsigned char> good = oscBytes("/velandor/hold", "i", 3);
    RemoteCommand command;
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(oscCommand(good.data(), cut, command)) << cut;
    const char junk[] = "/velandor/next"; // no terminating padding, no type tag
    // The minus 1 leaves out the string's closing zero, so 14 bytes go in, which is no multiple of
    // four as OSC requires.
    EXPECT_FALSE(oscCommand(junk, sizeof junk - 1, command));
}
} // namespace
