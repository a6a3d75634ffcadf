// Everything the remote controls read from the network themselves: the command
// path, the picture's path, the PIN form, the token headers, the Origin rule and the OSC datagram.
// The first byte chooses the reader, the rest is what arrived.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/lo/osc_parse.h"
#include "platform/posix/pairing.h"
#include "platform/posix/remote_request.h"

namespace {
// What a reader answered must hold to its contract, whatever came in.
void checkCommand(const RemoteCommand& command) {
    if (command.kind == RemoteKind::hold && (command.hold < 0 || command.hold > 100))
        __builtin_trap();
}

void readText(uint8_t which, const std::string& text) {
    RemoteCommand command;
    switch (which % 5) {
    case 0:
        if (remoteCommandPath(text, command)) {
            checkCommand(command);
            if (remotePicturePath(text)) __builtin_trap(); // a path is one thing only
        }
        return;
    case 1: {
        std::string pin = remoteFormPin(text);
        if (!pin.empty() && pin.size() != size_t(pinDigits)) __builtin_trap();
        Pairing pairing{"123456", {}, {}};
        std::string token;
        if (pairingTry(pairing, text, pin, 0, token) == PinAnswer::paired && pin != "123456")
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
