// Everything the remote controls read from the network themselves: the command
// path, the picture's path, the PIN form, the token headers, the Origin rule and the OSC datagram.
// The first byte chooses the reader, the rest is what arrived. The last is a
// run of HTTP requests as libwebsockets hands them over (the method, the path
// and the header values it parsed, the body, the peer's address, the time
// since the last), each read in the listener's order against one pairing
// that lives through the run, whose rules must hold after every request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/lo/osc_parse.h"
#include "platform/posix/pairing.h"
#include "platform/posix/remote_request.h"

namespace {
constexpr uint8_t requestsReader = 0xf0; // a first byte from here on: a run of requests
// What a reader answered must hold to its contract, whatever came in.
void checkCommand(const RemoteCommand& command) {
    if (command.kind == RemoteKind::hold && (command.hold < 0 || command.hold > 100))
        __builtin_trap();
}

std::vector<std::string> fields(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

struct Run {
    Pairing pairing = pairingStart("");
    std::vector<std::string> given; // tokens handed out
    int32_t now = 0, startedAt = 0;
    int weighed = 0; // wrong PINs answered as wrong
};

void checkRules(const Run& run) {
    const Pairing& p = run.pairing;
    if (p.tokens.size() > tokensKept || p.failures.size() > pinAddressesKept) __builtin_trap();
    if (p.budget < 0 || p.budget > pinWrongBurst) __builtin_trap();
    if (p.pin.size() != size_t(pinDigits)) __builtin_trap();
    int64_t elapsed = int64_t(run.now) - run.startedAt;
    if (run.weighed > pinWrongBurst + elapsed / pinWrongRefillMs) __builtin_trap();
}

// One request: "METHOD\nPATH\nHOST\nORIGIN\nCOOKIE\nAUTHORIZATION\nBODY\nPEER\nSTEP".
void readRequest(Run& run, const std::string& text) {
    std::vector<std::string> f = fields(text, '\n');
    f.resize(9);
    run.now += int32_t(f[8].size()) * 997; // time moves by the length of the last field
    const std::vector<std::string> served = {"192.0.2.7", "[fd00::2]"};
    if (!remoteHostAllowed(f[2], served, 8780)) return;
    if (!remoteOriginAllowed(f[3], f[2], false)) return;
    bool post = f[0] == "POST";
    if (post && f[1] == "/pair") {
        std::string pin = remoteFormPin(f[6]), token, before = run.pairing.pin;
        PinAnswer answer = pairingTry(run.pairing, f[7], pin, run.now, token);
        if (answer == PinAnswer::paired) {
            if (pin != before || token.size() != 2 * size_t(tokenBytes)) __builtin_trap();
            run.given.push_back(token);
        }
        if (answer == PinAnswer::wrong) ++run.weighed;
        if (pairingWaitMs(run.pairing, run.now) > pinWrongRefillMs) __builtin_trap();
        return;
    }
    std::string token = remoteCookieToken(f[4]);
    if (token.empty()) token = remoteBearerToken(f[5]);
    bool known = false;
    for (const std::string& t : run.given)
        known |= t == token;
    if (pairingKnows(run.pairing, token) != known) __builtin_trap();
    RemoteCommand command;
    if (remoteCommandPath(f[1], command)) checkCommand(command);
}

void readRequests(const std::string& text) {
    Run run;
    run.pairing.budgetStarted = true; // the budget's clock starts with the run's
    for (const std::string& one : fields(text, '\x1e')) {
        readRequest(run, one);
        checkRules(run);
    }
}

void readText(uint8_t which, const std::string& text) {
    RemoteCommand command;
    if (which >= requestsReader) {
        readRequests(text);
        return;
    }
    switch (which % 5) {
    case 0:
        if (remoteCommandPath(text, command)) {
            checkCommand(command);
            RemotePicture which;
            if (remotePicturePath(text, which)) __builtin_trap(); // a path is one thing only
        }
        return;
    case 1: {
        std::string pin = remoteFormPin(text);
        if (!pin.empty() && pin.size() != size_t(pinDigits)) __builtin_trap();
        Pairing pairing = pairingStart("1234567890");
        std::string token;
        if (pairingTry(pairing, text, pin, 0, token) == PinAnswer::paired && pin != "1234567890")
            __builtin_trap();
        return;
    }
    case 2: {
        std::string token = remoteCookieToken(text) + remoteBearerToken(text);
        if (token.size() % 32 != 0) __builtin_trap();
        return;
    }
    case 3: {
        size_t split = text.find('\n');
        std::string origin = text.substr(0, split);
        std::string host = split == std::string::npos ? "" : text.substr(split + 1);
        remoteOriginAllowed(origin, host, which & 8);
        return;
    }
    default:
        if (oscCommand(text.data(), text.size(), command)) checkCommand(command);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    readText(data[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
