// What the remote controls read from the network and how they pair a device:
// the PIN and token from the random source, the lockout after five wrong PINs,
// the command paths, the PIN form, the token's headers, the Origin rule, the
// state's JSON and the OSC commands.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/lo/osc_parse.h"
#include "platform/posix/pairing.h"
#include "platform/posix/remote_request.h"

namespace {
TEST(Pairing, PinsAreSixDigitsAndVary) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string pin = pairingRandomPin();
        ASSERT_EQ(pin.size(), 6u);
        EXPECT_EQ(pin.find_first_not_of("0123456789"), std::string::npos);
        seen.insert(pin);
    }
    EXPECT_GT(seen.size(), 15u);
}

TEST(Pairing, TokensAre128BitsInHexAndVary) {
    std::string a = pairingRandomToken(), b = pairingRandomToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

TEST(Pairing, FiveWrongPinsLockAnAddressOutForAMinute) {
    Pairing pairing{"123456", {}, {}};
    std::string token;
    const int32_t t0 = -5000; // close to the clock's sign change on purpose
    for (int i = 0; i < pinAttemptsAllowed; ++i)
        EXPECT_EQ(pairingTry(pairing, "10.0.0.2", "000000", t0 + i, token), PinAnswer::wrong);
    EXPECT_EQ(pairingTry(pairing, "10.0.0.2", "123456", t0 + 10, token), PinAnswer::locked);
    EXPECT_EQ(pairingTry(pairing, "10.0.0.2", "123456", t0 + 4 + pinLockoutMs - 1, token),
              PinAnswer::locked);
    EXPECT_EQ(pairingTry(pairing, "10.0.0.3", "123456", t0 + 20, token), PinAnswer::paired)
        << "another address is not locked";
    EXPECT_EQ(pairingTry(pairing, "10.0.0.2", "123456", t0 + 4 + pinLockoutMs, token),
              PinAnswer::paired);
    EXPECT_TRUE(pairingKnows(pairing, token));
}

TEST(Pairing, ARightPinStartsTheCountAfresh) {
    Pairing pairing{"123456", {}, {}};
    std::string token;
    for (int i = 0; i < pinAttemptsAllowed - 1; ++i)
        pairingTry(pairing, "a", "111111", 0, token);
    EXPECT_EQ(pairingTry(pairing, "a", "123456", 0, token), PinAnswer::paired);
    for (int i = 0; i < pinAttemptsAllowed - 1; ++i)
        EXPECT_EQ(pairingTry(pairing, "a", "111111", 0, token), PinAnswer::wrong);
    EXPECT_EQ(pairingTry(pairing, "a", "123456", 0, token), PinAnswer::paired);
}

TEST(Pairing, OnlyTheTokensGivenOutAreKnown) {
    Pairing pairing{"123456", {}, {}};
    std::string first, second;
    ASSERT_EQ(pairingTry(pairing, "a", "123456", 0, first), PinAnswer::paired);
    ASSERT_EQ(pairingTry(pairing, "b", "123456", 0, second), PinAnswer::paired);
    EXPECT_NE(first, second);
    EXPECT_TRUE(pairingKnows(pairing, first));
    EXPECT_TRUE(pairingKnows(pairing, second));
    std::string changed = first;
    changed[31] = changed[31] == '0' ? '1' : '0';
    EXPECT_FALSE(pairingKnows(pairing, changed));
    EXPECT_FALSE(pairingKnows(pairing, ""));
    EXPECT_FALSE(pairingKnows(pairing, first.substr(0, 31)));
    EXPECT_FALSE(pairingKnows(Pairing{"", {}, {}}, ""));
}

TEST(Pairing, NoPinPairsWhenTheRunHasNone) {
    Pairing pairing{"", {}, {}};
    std::string token;
    EXPECT_EQ(pairingTry(pairing, "a", "", 0, token), PinAnswer::wrong);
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
        {"pin=123456", "123456"},
        {"x=1&pin=000001", "000001"},
        {"pin=12345", ""},
        {"pin=1234567", ""},
        {"pin=12a456", ""},
        {"pin=", ""},
        {"", ""},
        {"xpin=123456", ""},
        {"pin=123456&pin=654321", "123456"},
    };
    for (const auto& [body, pin] : cases)
        EXPECT_EQ(remoteFormPin(body), pin) << body;
}

TEST(RemoteRequest, TokenHeaders) {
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
    EXPECT_TRUE(remoteOriginAllowed("http://10.0.0.1:8780", "10.0.0.1:8780", false));
    EXPECT_TRUE(remoteOriginAllowed("https://10.0.0.1:8780", "10.0.0.1:8780", true));
    EXPECT_FALSE(remoteOriginAllowed("http://10.0.0.1:8780", "10.0.0.1:8780", true));
    EXPECT_FALSE(remoteOriginAllowed("http://evil.example", "10.0.0.1:8780", false));
    EXPECT_FALSE(remoteOriginAllowed("http://10.0.0.1:8781", "10.0.0.1:8780", false));
    EXPECT_FALSE(remoteOriginAllowed("null", "10.0.0.1:8780", false));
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
    };
    const Case cases[] = {
        {"/api/picture/next", true},   {"/api/picture/next/", false},
        {"/api/picture", false},       {"/api/picture/4", false},
        {"/API/picture/next", false},  {"api/picture/next", false},
        {"/api/picture/nextx", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remotePicturePath(c.path), c.ok) << c.path;
    RemoteCommand command;
    EXPECT_FALSE(remoteCommandPath("/api/picture/next", command)); // a picture is no command
}

// One OSC message as a desk sends it.
std::vector<unsigned char> oscBytes(const char* path, const char* types, double value) {
    lo_message m = lo_message_new();
    for (const char* t = types; *t; ++t) {
        if (*t == 'i') lo_message_add_int32(m, int32_t(value));
        if (*t == 'f') lo_message_add_float(m, float(value));
        if (*t == 'd') lo_message_add_double(m, value);
        if (*t == 's') lo_message_add_string(m, "7");
    }
    size_t size = 0;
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

TEST(OscCommand, BrokenDatagramsAreNoCommand) {
    std::vector<unsigned char> good = oscBytes("/velandor/hold", "i", 3);
    RemoteCommand command;
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(oscCommand(good.data(), cut, command)) << cut;
    const char junk[] = "/velandor/next"; // no terminating padding, no type tag
    EXPECT_FALSE(oscCommand(junk, sizeof junk - 1, command));
}
} // namespace
