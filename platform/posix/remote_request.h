#pragma once
#include <string>
#include <vector>

#include "platform/remote.h"

// Shared between the real platform's remote controls only: what the program
// itself reads from a request, each a plain function of the text received.

constexpr const char* remoteCookieName = "velandor";

// "/api/next", "/api/back", "/api/black", "/api/quiet", "/api/normal",
// "/api/hold/N" (N 0 to 100, digits only), "/api/clock/pause"; false for anything else.
bool remoteCommandPath(const std::string& path, RemoteCommand& command);
// "/api/picture/next" and "/api/picture/current": which hold's picture (a
// query after it is not part of the path); false for anything else.
bool remotePicturePath(const std::string& path, RemotePicture& which);
// The PIN of the page's form, "pin=123456" (form-encoded, other fields
// ignored); "" when there is none or it is not pinDigits digits.
std::string remoteFormPin(const std::string& body);
// The token of the Cookie header ("a=b; velandor=TOKEN") or of an
// Authorization header ("Bearer TOKEN"); "" when there is none.
std::string remoteCookieToken(const std::string& cookie);
std::string remoteBearerToken(const std::string& authorization);
// A request from the page's own origin: no Origin header (a script, not a
// browser), or exactly the scheme and the Host the request was sent to.
bool remoteOriginAllowed(const std::string& origin, const std::string& host, bool tls);
// A Host header naming one of the hosts served ("192.168.1.20", "[fd00::2]")
// or localhost, with or without the listener's port; letters in any case.
// Anything else is another name that reached this machine (a rebound one).
bool remoteHostAllowed(const std::string& host, const std::vector<std::string>& served, int port);
// The state as the page reads it: one JSON object.
std::string remoteStatusJson(const RemoteStatus& status);
