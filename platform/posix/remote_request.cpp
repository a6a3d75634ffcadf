#include "platform/posix/remote_request.h"

#include <cstdio>

#include "platform/posix/pairing.h"

namespace {
constexpr int maxHold = 100;
// Two hex digits per byte: 16 bytes give 32. tokenShaped takes it as the exact length, not just as
// an upper limit.
constexpr size_t maxTokenLength = 2 * tokenBytes;

struct NamedCommand {
    const char* path;
    RemoteKind kind;
};
constexpr NamedCommand namedCommands[] = {
    {"/api/next", RemoteKind::next},     {"/api/back", RemoteKind::back},
    {"/api/black", RemoteKind::black},   {"/api/quiet", RemoteKind::quiet},
    {"/api/normal", RemoteKind::normal}, {"/api/clock/pause", RemoteKind::pause},
};
constexpr const char* holdPrefix = "/api/hold/";

// Signs, blanks and empty text are refused, which std::stoi would partly accept or throw on.
bool allDigits(const std::string& text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    return text.find_first_not_of("0123456789") == std::string::npos;
}

bool tokenShaped(const std::string& text) {
    return text.size() == maxTokenLength &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lowerCase(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return out;
}

// Bytes from 0x80 up pass unchanged, so a UTF-8 label stays UTF-8; control characters such as a
// tab take the four-digit hex form.
void appendJsonText(std::string& out, const std::string& text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
}
} // namespace

// `command` is written only on success.
bool remoteCommandPath(const std::string& path, RemoteCommand& command) {
    for (const NamedCommand& named : namedCommands)
        if (path == named.path) {
            command = RemoteCommand{named.kind, 0};
            return true;
        }
    std::string prefix = holdPrefix;
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    std::string number = path.substr(prefix.size());
    if (!allDigits(number, 3)) return false;
    // Three digits at most, so this can neither throw nor overflow: "007" is hold 7, "100" passes
    // and "101" is refused below.
    int hold = std::stoi(number);
    if (hold > maxHold) return false;
    command = RemoteCommand{RemoteKind::hold, hold};
    return true;
}

bool remotePicturePath(const std::string& path, RemotePicture& which) {
    if (path != "/api/picture/next" && path != "/api/picture/current") return false;
    which = path == "/api/picture/next" ? RemotePicture::next : RemotePicture::current;
    return true;
}

std::string remoteFormPin(const std::string& body) {
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string field = body.substr(start, end - start);
        if (field.compare(0, 4, "pin=") == 0) {
            std::string pin = field.substr(4);
            // The first pin field decides: a malformed one ends the search even if a good one
            // follows.
            return pin.size() == size_t(pinDigits) && allDigits(pin, pinDigits) ? pin : "";
        }
        start = end + 1;
    }
    return "";
}

std::string remoteCookieToken(const std::string& cookie) {
    std::string wanted = std::string(remoteCookieName) + "=";
    size_t start = 0;
    while (start < cookie.size()) {
        size_t end = cookie.find(';', start);
        if (end == std::string::npos) end = cookie.size();
        std::string pair = trimmed(cookie.substr(start, end - start));
        if (pair.compare(0, wanted.size(), wanted) == 0) {
            std::string token = pair.substr(wanted.size());
            // A cookie of the right name but the wrong shape is passed over, so a later one can
            // still supply the token.
            if (tokenShaped(token)) return token;
        }
        start = end + 1;
    }
    return "";
}

std::string remoteBearerToken(const std::string& authorization) {
    // Trimming first means that a bare "Bearer " loses its blank and no longer matches the scheme.
    std::string text = trimmed(authorization);
    constexpr const char* scheme = "Bearer ";
    if (text.compare(0, 7, scheme) != 0) return "";
    std::string token = trimmed(text.substr(7));
    return tokenShaped(token) ? token : "";
}

bool remoteOriginAllowed(const std::string& origin, const std::string& host, bool tls) {
    if (origin.empty()) return true;
    if (host.empty()) return false;
    return origin == (tls ? "https://" : "http://") + host;
}

bool remoteHostAllowed(const std::string& host, const std::vector<std::string>& served, int port) {
    std::string lower = lowerCase(host);
    std::string suffix = ":" + std::to_string(port);
    auto matches = [&](const std::string& name) { return lower == name || lower == name + suffix; };
    if (matches("localhost")) return true;
    for (const std::string& name : served)
        if (!name.empty() && matches(lowerCase(name))) return true;
    return false;
}

std::string remoteStatusJson(const RemoteStatus& status) {
    std::string json = "{\"hold\":" + std::to_string(status.hold) + ",\"label\":";
    appendJsonText(json, status.label);
    json += ",\"next\":" + std::to_string(status.nextHold) + ",\"nextLabel\":";
    appendJsonText(json, status.nextLabel);
    json += ",\"elapsed\":" + std::to_string(status.elapsedSeconds) +
            ",\"black\":" + std::to_string(status.black) +
            ",\"picture\":" + std::to_string(status.picture) + ",\"notes\":";
    appendJsonText(json, status.notes);
    if (status.hasRemaining != 0)
        json += ",\"remaining\":" + std::to_string(status.remainingSeconds);
    if (status.hasBehind != 0) json += ",\"behind\":" + std::to_string(status.behindSeconds);
    json += std::string(",\"clockPaused\":") + (status.clockPaused != 0 ? "true" : "false") +
            ",\"keysSwapped\":" + (status.keysSwapped != 0 ? "true" : "false") + ",\"holds\":[";
    for (size_t i = 0; i < status.holds.size(); ++i) {
        if (i > 0) json += ',';
        appendJsonText(json, status.holds[i]);
    }
    return json + "]}";
}
