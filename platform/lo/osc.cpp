#include "platform/osc.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/lo/osc_parse.h"
#include "platform/posix/command_queue.h"

// A UDP socket of our own, bound where the settings say, read on a thread of
// its own; liblo reads and writes the OSC messages. Answers leave from the
// same socket, so a desk sees them come from the port it sends to.
namespace {
constexpr int pollMs = 250; // how soon the receiver sees that it should stop
constexpr size_t datagramSize = 4096;
constexpr const char* defaultBind = "127.0.0.1";

struct Shared { // receiver thread and main thread, under `lock`
    std::mutex lock;
    sockaddr_storage sender{};
    socklen_t senderSize = 0; // 0: nobody has sent yet
};
Shared shared;
CommandQueue commands;

int socketFd = -1;
std::thread* receiver = nullptr;
std::atomic<bool> stopping{false};
sockaddr_storage feedback{}; // main thread: the fixed answer address, when given
// 0 sends the answers to whoever last sent a valid command; above 0 the fixed address wins and the
// sender is not consulted.
socklen_t feedbackSize = 0;
RemoteStatus told; // main thread: what the desk was last told
bool toldAnything = false;

// Takes the first address getaddrinfo finds; on failure the outputs stay as they were. The port
// must be a number.
bool resolve(const std::string& host, const std::string& port, int flags, sockaddr_storage& into,
             socklen_t& size) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return false;
    std::memcpy(&into, found->ai_addr, found->ai_addrlen);
    size = found->ai_addrlen;
    freeaddrinfo(found);
    return true;
}

// HOST:PORT, the host an address or name, IPv6 in brackets.
bool resolveFeedback(const std::string& text) {
    // The last colon parts host from port, so [::1]:9000 gives [::1] and 9000; the brackets then
    // go, as getaddrinfo takes ::1 bare.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return resolve(host, port, 0, feedback, feedbackSize);
}

void receiveOne() {
    unsigned char data[datagramSize];
    sockaddr_storage from{};
    socklen_t fromSize = sizeof from;
    ssize_t n =
        recvfrom(socketFd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    RemoteCommand command;
    // Anything that is no command is dropped before the sender is recorded, so stray datagrams do
    // not redirect the answers.
    if (n <= 0 || !oscCommand(data, size_t(n), command)) return;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.sender = from;
        shared.senderSize = fromSize;
    }
    // Queued after the sender is stored, so an answer to this command already finds its address.
    commandQueuePut(commands, command);
}

void receive() {
    while (!stopping.load()) {
        // The timeout lets the loop test the stop flag on a silent socket, where recvfrom alone
        // would block.
        pollfd watched{socketFd, POLLIN, 0};
        if (poll(&watched, 1, pollMs) > 0) receiveOne();
    }
}

// Joins before closing, since the receiver uses the descriptor until its loop ends, which on a
// silent socket takes up to 250 ms.
void stopReceiver() {
    if (!receiver) return;
    stopping = true;
    receiver->join();
    delete receiver;
    receiver = nullptr;
    close(socketFd);
    socketFd = -1;
}

// Takes over the message and frees it, also when no address is known yet and nothing is sent.
void sendMessage(lo_message message, const char* path) {
    sockaddr_storage to{};
    socklen_t toSize = feedbackSize;
    if (toSize > 0) {
        to = feedback;
    } else {
        std::lock_guard<std::mutex> hold(shared.lock);
        to = shared.sender;
        toSize = shared.senderSize;
    }
    size_t size = 0;
    void* bytes = lo_message_serialise(message, path, nullptr, &size);
    if (toSize > 0 && bytes)
        sendto(socketFd, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), toSize);
    std::free(bytes);
    lo_message_free(message);
}

void sendHold(const char* path, int32_t hold, const std::string& label) {
    lo_message message = lo_message_new();
    lo_message_add_int32(message, hold);
    lo_message_add_string(message, label.c_str());
    sendMessage(message, path);
}
} // namespace

bool oscStart(const OscListen& listen) {
    if (receiver) return false;
    std::string bind = listen.bind.empty() ? defaultBind : listen.bind;
    if (!listen.feedback.empty() && !resolveFeedback(listen.feedback)) {
        std::fprintf(stderr, "OSC: no address '%s' for the answers\n", listen.feedback.c_str());
        return false;
    }
    sockaddr_storage address{};
    socklen_t size = 0;
    // The listening address must be numeric: no name is looked up here, unlike for the feedback
    // host.
    if (!resolve(bind, std::to_string(listen.port), AI_PASSIVE | AI_NUMERICHOST, address, size)) {
        std::fprintf(stderr, "OSC: '%s' is no address to listen on\n", bind.c_str());
        return false;
    }
    socketFd = socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The function needs its :: because the local string bind hides it.
    if (socketFd < 0 || ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        std::fprintf(stderr, "OSC: cannot listen on %s port %d\n", bind.c_str(), listen.port);
        if (socketFd >= 0) close(socketFd);
        socketFd = -1;
        return false;
    }
    receiver = new std::thread(receive);
    std::atexit(stopReceiver);
    return true;
}

bool oscTake(RemoteCommand& command) {
    return commandQueueTake(commands, command);
}

// The holds when they changed, the elapsed time whenever it did.
void oscPublish(const RemoteStatus& status) {
    if (socketFd < 0) return;
    bool holdsChanged = !toldAnything || status.hold != told.hold || status.label != told.label ||
                        status.nextHold != told.nextHold || status.nextLabel != told.nextLabel;
    if (holdsChanged) {
        sendHold("/velandor/hold", status.hold, status.label);
        sendHold("/velandor/next", status.nextHold, status.nextLabel);
    }
    if (holdsChanged || status.elapsedSeconds != told.elapsedSeconds) {
        lo_message message = lo_message_new();
        lo_message_add_int32(message, status.elapsedSeconds);
        sendMessage(message, "/velandor/elapsed");
    }
    if (status.hasRemaining != 0 &&
        (holdsChanged || status.remainingSeconds != told.remainingSeconds)) {
        lo_message message = lo_message_new();
        lo_message_add_int32(message, status.remainingSeconds);
        sendMessage(message, "/velandor/remaining");
    }
    told = status;
    toldAnything = true;
}
