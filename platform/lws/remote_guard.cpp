#include "platform/lws/remote_guard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <libwebsockets.h>

#include "platform/clock.h"
#include "platform/posix/pairing.h"

namespace {
struct Open {
    lws* wsi;
    int fd;
    std::string address;    // pairingAddressKey's
    bool requested = false; // a request came on it
    bool closing = false;   // closed for a newer one, gone soon
};
std::vector<Open> connections; // the listener's connections, at most remoteConnectionsInAll
std::string admitted;          // the address of the socket admitted last
int admittedFd = -1;

struct Told {
    std::string line;
    int32_t at = 0; // ShowClock ms when it was last written out
    int again = 0;  // times it came since, not yet told
};
Told told;
std::atomic<uint64_t> beats{0};

std::string peerOf(int fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    char host[64] = "";
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "";
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, host, sizeof host);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, host, sizeof host);
    return pairingAddressKey(host);
}

int openFrom(const std::string& address) {
    int n = 0;
    for (const Open& o : connections)
        n += o.address == address && !o.closing ? 1 : 0;
    return n;
}

void writeOut(const std::string& line, int again) {
    if (again > 0)
        std::fprintf(stderr, "remote control: %s (%d more times in the last second)\n",
                     line.c_str(), again);
    else
        std::fprintf(stderr, "remote control: %s\n", line.c_str());
}
} // namespace

// The oldest idle connection is closed at lws's next pass; false: none is idle.
bool closeOldestIdle() {
    for (Open& o : connections)
        if (!o.requested && !o.closing) {
            o.closing = true;
            lws_set_timeout(o.wsi, PENDING_TIMEOUT_HOLDING_AH, LWS_TO_KILL_ASYNC);
            return true;
        }
    return false;
}

int counted() {
    int n = 0;
    for (const Open& o : connections)
        n += o.closing ? 0 : 1;
    return n;
}

bool guardAdmit(int fd) {
    std::string address = peerOf(fd);
    if (openFrom(address) >= remoteConnectionsPerAddress) {
        guardTell("connection refused: " + std::to_string(remoteConnectionsPerAddress) +
                  " are open from its address already");
        return false;
    }
    if (counted() >= remoteConnectionsInAll) {
        if (!closeOldestIdle()) {
            guardTell("connection refused: " + std::to_string(remoteConnectionsInAll) +
                      " are open already, none idle");
            return false;
        }
        guardTell("an idle connection closed for a new one: " +
                  std::to_string(remoteConnectionsInAll) + " are open");
    }
    admitted = address;
    admittedFd = fd;
    return true;
}

void guardOpened(lws* wsi, int fd) {
    if (fd != admittedFd) return; // not a connection of the listening sockets
    connections.push_back(Open{wsi, fd, admitted});
    admittedFd = -1;
}

void guardRequested(lws* wsi) {
    for (Open& o : connections)
        if (o.wsi == wsi) o.requested = true;
}

void guardClosed(lws* wsi) {
    for (size_t i = 0; i < connections.size(); ++i)
        if (connections[i].wsi == wsi) {
            connections.erase(connections.begin() + long(i));
            return;
        }
}

void guardForgetAll() {
    connections.clear();
    admittedFd = -1;
}

void guardTell(const std::string& line) {
    int32_t now = clockNow();
    if (line == told.line && clockSince(now, told.at) < 1000) {
        ++told.again;
        return;
    }
    if (told.again > 0) writeOut(told.line, told.again);
    writeOut(line, 0);
    told = Told{line, now, 0};
}

void guardTellPending() {
    if (told.again == 0 || clockSince(clockNow(), told.at) < 1000) return;
    writeOut(told.line, told.again);
    told.again = 0;
    told.at = clockNow();
}

void guardLibraryLog(int, const char* line) {
    std::string text = line ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    guardTell("libwebsockets: " + text);
}

void guardBeat() {
    beats.fetch_add(1);
    guardTellPending();
}

uint64_t guardBeats() {
    return beats.load();
}

bool guardWritePinFile(const std::string& path, const std::string& pin) {
    std::string part = path + ".new";
    unlink(part.c_str());
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::string text = pin + "\n";
    bool ok =
        fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    int problem = errno;
    if (fd >= 0) close(fd);
    if (ok && rename(part.c_str(), path.c_str()) == 0) return true;
    if (ok) problem = errno;
    unlink(part.c_str());
    guardTell("cannot write the PIN to " + path + ": " + std::strerror(problem));
    return false;
}
