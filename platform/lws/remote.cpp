#include "platform/remote.h"

#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <libwebsockets.h>
#include <net/if.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/i18n.h"
#include "platform/lws/remote_guard.h"
#include "platform/lws/remote_page.h"
#include "platform/posix/command_queue.h"
#include "platform/posix/pairing.h"
#include "platform/posix/remote_request.h"
#include "platform/still_pixels.h"
#include "platform/still_png.h"

// The page, its pairing and its API over libwebsockets, served on a thread of
// the listener's own. Requests are answered on that thread from the pairing
// (which only it touches) and the last published state; commands go to the
// main thread through a locked queue.
namespace {
constexpr size_t formLimit = 64;    // bytes of the PIN form read
constexpr size_t headerLimit = 512; // bytes of a request header read
constexpr int lockoutSeconds = pinLockoutMs / 1000;
constexpr int pictureWidth = 480;   // pixels at most: a phone's width, some tens of KB as PNG
constexpr int32_t beatMs = 1000;    // the listener's heartbeat
constexpr int32_t stalledMs = 5000; // without a beat for this long it is started afresh

// A hold's picture: a copy of its still's pixels, published by the main
// thread and encoded by the listener when first asked for, off the show's
// loop; `generation` counts the publications.
struct SharedPicture {
    std::vector<unsigned char> stillCopy;
    StillPixels stillShape; // bgr0 unused: the pixels are stillCopy
    bool stillPending = false;
    std::string picture; // PNG bytes; "" with nothing pending: none
    uint64_t generation = 0;
};
constexpr int pictureKinds = 2; // RemotePicture::next and ::current

struct Shared { // main thread and listener thread, under `lock`
    std::mutex lock;
    std::string statusJson = "{}";
    SharedPicture pictures[pictureKinds]; // by RemotePicture
    std::string pin;                      // the pairing's PIN now
    bool full = false;                    // no more devices are paired
};
Shared shared;
CommandQueue commands;
std::atomic<int32_t> pairingChanges{0};

// The listener thread's own, set before it starts.
Pairing pairing;
lws_context* context = nullptr;
// Each context made is numbered (its user pointer); only the current one serves.
std::atomic<uintptr_t> serving{0};
std::thread* listener = nullptr;
std::atomic<bool> stopping{false};
bool tls = false;
RemoteListen listening; // as started, for a fresh start
// Set before the listener thread starts; from then on its own.
std::vector<std::string> servedHosts;      // what a Host header may name
bool everyAddress = false;                 // served hosts are the machine's, which may change
int32_t hostsReadAt = 0;                   // ShowClock of the last read of the machine's addresses
constexpr int32_t hostsReadEveryMs = 1000; // foreign Host headers cannot make it read more often
std::string pinFile;                       // where the PIN is kept; "": nowhere
std::string pages[2];                      // the phone's page in German and in English
struct BeatTimer;
BeatTimer* beatTimer = nullptr;

// The main thread's watch over the listener.
struct Watch {
    uint64_t beats = 0;
    int32_t since = 0; // ShowClock ms of the last beat seen
    bool started = false;
};
Watch watch;

// One HTTP request's answer, in the session memory lws gives each connection
// (zeroed, so plain data only).
struct Session {
    const char* body;
    size_t length;
    char text[256]; // a short answer's body: one line
    char form[formLimit];
    size_t formLength;
    bool pinForm;       // the body that follows is the PIN form's
    bool answered;      // the one answer of this connection is under way
    bool sent;          // ... and written: the connection ends once lws has sent it
    std::string* owned; // a long body (a picture) copied for this answer; freed once sent
};

void freeOwned(Session* s) {
    delete s->owned;
    s->owned = nullptr;
}

std::string header(lws* wsi, lws_token_indexes token) {
    char value[headerLimit];
    int n = lws_hdr_copy(wsi, value, sizeof value, token);
    return n > 0 ? std::string(value, size_t(n)) : std::string();
}

std::string peerAddress(lws* wsi) {
    char name[128] = "";
    lws_get_peer_simple(wsi, name, sizeof name);
    return name;
}

bool isPost(lws* wsi) {
    return lws_hdr_total_length(wsi, WSI_TOKEN_POST_URI) > 0;
}

std::vector<std::string> machineAddresses();

// A Host header of a name this listener serves. Served on every address, the
// machine's addresses are read again when one is not known (a new lease).
bool hostAllowed(lws* wsi) {
    std::string host = header(wsi, WSI_TOKEN_HOST);
    if (remoteHostAllowed(host, servedHosts, listening.port)) return true;
    if (!everyAddress || clockSince(clockNow(), hostsReadAt) < hostsReadEveryMs) return false;
    hostsReadAt = clockNow();
    servedHosts = machineAddresses();
    return remoteHostAllowed(host, servedHosts, listening.port);
}

bool originAllowed(lws* wsi) {
    return remoteOriginAllowed(header(wsi, WSI_TOKEN_ORIGIN), header(wsi, WSI_TOKEN_HOST), tls);
}

bool paired(lws* wsi) {
    std::string token = remoteCookieToken(header(wsi, WSI_TOKEN_HTTP_COOKIE));
    if (token.empty()) token = remoteBearerToken(header(wsi, WSI_TOKEN_HTTP_AUTHORIZATION));
    return pairingKnows(pairing, token);
}

// Headers now, the body when lws says the connection can take it. One
// request per connection: the answer ends it, and the transaction is never
// completed, which is what would let lws parse a request it buffered behind
// this one. A request that lws 4.1 parses from that buffer (pipelining) and
// that carries a body makes it read the request's own buffered header bytes
// as its body, over and over, consuming nothing (lws_http_action's loop over
// the buffer), so no second request may ever reach its parser. (Stopping the
// reading with rx flow control is no way: lws then writes nothing either.)
int answer(lws* wsi, unsigned status, const char* type, const char* body, size_t length,
           const std::string& extraName = "", const std::string& extraValue = "") {
    Session* s = static_cast<Session*>(lws_wsi_user(wsi));
    if (s->answered) return -1;
    s->answered = true;
    unsigned char buffer[LWS_PRE + 1024];
    unsigned char *start = buffer + LWS_PRE, *p = start, *end = buffer + sizeof buffer - 1;
    static const std::string policy =
        "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
        "img-src 'self'; connect-src 'self' ws: wss:; form-action 'self'; frame-ancestors 'none'";
    auto add = [&](const char* name, const std::string& value) {
        return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                           reinterpret_cast<const unsigned char*>(value.data()),
                                           int(value.size()), &p, end);
    };
    if (lws_add_http_common_headers(wsi, status, type, length, &p, end) ||
        add("cache-control:", "no-store") || add("x-content-type-options:", "nosniff") ||
        add("content-security-policy:", policy) || add("connection:", "close") ||
        (!extraName.empty() && add(extraName.c_str(), extraValue)) ||
        lws_finalize_write_http_header(wsi, start, &p, end))
        return 1;
    s->body = body;
    s->length = length;
    lws_callback_on_writable(wsi);
    return 0;
}

int answerText(lws* wsi, unsigned status, const char* text, const std::string& extraName = "",
               const std::string& extraValue = "") {
    Session* s = static_cast<Session*>(lws_wsi_user(wsi));
    std::snprintf(s->text, sizeof s->text, "%s\n", text);
    return answer(wsi, status, "text/plain; charset=utf-8", s->text, std::strlen(s->text),
                  extraName, extraValue);
}

// The state is copied for this answer: its labels are the talk's, of any length.
int answerStatus(lws* wsi) {
    Session* s = static_cast<Session*>(lws_wsi_user(wsi));
    freeOwned(s);
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        s->owned = new std::string(shared.statusJson);
    }
    return answer(wsi, 200, "application/json", s->owned->data(), s->owned->size());
}

// The picture as it is now, encoded outside the lock; one published meanwhile
// makes this one void and is taken instead.
std::string pictureNow(RemotePicture which) {
    SharedPicture& p = shared.pictures[int(which)];
    for (;;) {
        std::vector<unsigned char> pixels;
        StillPixels shape;
        uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> hold(shared.lock);
            if (!p.stillPending) return p.picture;
            pixels.swap(p.stillCopy);
            shape = p.stillShape;
            p.stillPending = false;
            generation = p.generation;
        }
        shape.bgr0 = pixels.data();
        std::vector<unsigned char> png;
        stillPng(shape, pictureWidth, png);
        std::lock_guard<std::mutex> hold(shared.lock);
        if (p.generation != generation) continue;
        p.picture.assign(png.begin(), png.end());
        return p.picture;
    }
}

// A copy of the picture for this answer, so that a newer one published
// meanwhile cannot change the body under the length already sent.
int answerPicture(lws* wsi, RemotePicture which) {
    Session* s = static_cast<Session*>(lws_wsi_user(wsi));
    freeOwned(s);
    std::string png = pictureNow(which);
    if (png.empty()) return answerText(wsi, 404, "no picture");
    s->owned = new std::string(std::move(png));
    return answer(wsi, 200, "image/png", s->owned->data(), s->owned->size());
}

// The PIN replaced or the bound of devices reached: told to the main thread
// and, for a run nobody attends, written to the PIN file.
void pairingChanged(const std::string& pinBefore, bool fullBefore) {
    bool full = pairing.tokens.size() >= tokensKept;
    if (pairing.pin == pinBefore && full == fullBefore) return;
    if (pairing.pin != pinBefore && !pinFile.empty()) guardWritePinFile(pinFile, pairing.pin);
    if (full && !fullBefore)
        guardTell(std::to_string(tokensKept) + " devices are paired: no more are taken");
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.pin = pairing.pin;
        shared.full = full;
    }
    pairingChanges.fetch_add(1);
}

int answerPin(lws* wsi) {
    Session* s = static_cast<Session*>(lws_wsi_user(wsi));
    std::string token, pinBefore = pairing.pin;
    bool fullBefore = pairing.tokens.size() >= tokensKept;
    int32_t now = clockNow();
    PinAnswer result = pairingTry(pairing, peerAddress(wsi),
                                  remoteFormPin(std::string(s->form, s->formLength)), now, token);
    pairingChanged(pinBefore, fullBefore);
    if (result == PinAnswer::locked)
        return answerText(wsi, 429, "too many wrong PINs: wait a minute",
                          "retry-after:", std::to_string(lockoutSeconds));
    if (result == PinAnswer::refused) {
        int32_t wait = (pairingWaitMs(pairing, now) + 999) / 1000;
        return answerText(wsi, 429, "too many wrong PINs from the network: wait a little",
                          "retry-after:", std::to_string(wait < 1 ? 1 : wait));
    }
    if (result == PinAnswer::full)
        return answerText(wsi, 503, "no more devices can be paired in this run");
    if (result == PinAnswer::wrong) return answerText(wsi, 401, "wrong PIN");
    std::string cookie = std::string(remoteCookieName) + "=" + token +
                         "; Path=/; HttpOnly; SameSite=Strict" + (tls ? "; Secure" : "");
    return answerText(wsi, 200, "paired", "set-cookie:", cookie);
}

// Everything but the page and the PIN form needs a paired device.
int request(lws* wsi, const std::string& path) {
    bool post = isPost(wsi);
    if (!hostAllowed(wsi)) return answerText(wsi, 403, "foreign host");
    if (!originAllowed(wsi)) return answerText(wsi, 403, "foreign origin");
    if (!post && path == "/") { // in the program's language unless the browser asks for the other
        const char* language =
            remotePageLanguage(header(wsi, WSI_TOKEN_HTTP_ACCEPT_LANGUAGE), i18nLanguage());
        const std::string& page = pages[std::strcmp(language, "de") == 0 ? 0 : 1];
        return answer(wsi, 200, "text/html; charset=utf-8", page.c_str(), page.size());
    }
    if (post && path == "/pair") {
        if (lws_hdr_total_length(wsi, WSI_TOKEN_HTTP_CONTENT_LENGTH) > 0) {
            static_cast<Session*>(lws_wsi_user(wsi))->pinForm = true;
            return 0; // answered once the body is in
        }
        return answerText(wsi, 401, "wrong PIN");
    }
    RemoteCommand command;
    RemotePicture which = RemotePicture::next;
    bool isCommand = remoteCommandPath(path, command), isPicture = remotePicturePath(path, which);
    if (!isCommand && !isPicture && path != "/api/status") return answerText(wsi, 404, "not found");
    if (!paired(wsi)) return answerText(wsi, 401, "not paired");
    if (!isCommand && post) return answerText(wsi, 405, "GET only");
    if (isPicture) return answerPicture(wsi, which);
    if (!isCommand) return answerStatus(wsi);
    if (!post) return answerText(wsi, 405, "POST only");
    commandQueuePut(commands, command);
    return answerText(wsi, 200, "ok");
}

// The body in one write; lws keeps what the socket did not take and calls
// again once it has sent it, and then the connection ends.
int writeBody(lws* wsi) {
    Session* s = static_cast<Session*>(lws_wsi_user(wsi));
    if (s->sent) return lws_partial_buffered(wsi) ? 0 : -1;
    if (!s->body) return 0;
    std::string out(LWS_PRE, '\0');
    out.append(s->body, s->length);
    s->body = nullptr;
    s->sent = true;
    freeOwned(s);
    auto* data = reinterpret_cast<unsigned char*>(out.data()) + LWS_PRE;
    if (lws_write(wsi, data, s->length, LWS_WRITE_HTTP_FINAL) != int(s->length)) return -1;
    if (!lws_partial_buffered(wsi)) return -1;
    lws_callback_on_writable(wsi);
    return 0;
}

void takeForm(lws* wsi, const void* in, size_t len) {
    Session* s = static_cast<Session*>(lws_wsi_user(wsi));
    size_t room = formLimit - s->formLength;
    size_t n = len < room ? len : room;
    std::memcpy(s->form + s->formLength, in, n);
    s->formLength += n;
}

// Only a paired page of the same origin may open the live state.
bool liveAllowed(lws* wsi) {
    std::string origin = header(wsi, WSI_TOKEN_ORIGIN);
    return !origin.empty() && hostAllowed(wsi) && originAllowed(wsi) && paired(wsi);
}

extern const lws_protocols protocols[];

bool current(lws* wsi) {
    return reinterpret_cast<uintptr_t>(lws_context_user(lws_get_context(wsi))) == serving.load();
}

// Connections counted from the accept on; the wsi's end is the count's end.
int connectionCallback(lws* wsi, lws_callback_reasons reason, void* in) {
    if (reason == LWS_CALLBACK_FILTER_NETWORK_CONNECTION)
        return guardAdmit(int(reinterpret_cast<intptr_t>(in))) ? 0 : 1;
    if (reason == LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED)
        guardOpened(wsi, lws_get_socket_fd(wsi));
    if (reason == LWS_CALLBACK_WSI_DESTROY) guardClosed(wsi);
    return 0;
}

int httpCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    // A listener given up for a fresh one serves nothing more.
    if (!current(wsi)) return -1;
    switch (reason) {
    case LWS_CALLBACK_FILTER_NETWORK_CONNECTION:
    case LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED:
    case LWS_CALLBACK_WSI_DESTROY:
        return connectionCallback(wsi, reason, in);
    case LWS_CALLBACK_HTTP:
        guardRequested(wsi);
        return request(wsi, static_cast<const char*>(in));
    case LWS_CALLBACK_HTTP_BODY:
        if (!static_cast<Session*>(user)->answered) takeForm(wsi, in, len);
        return 0;
    case LWS_CALLBACK_HTTP_BODY_COMPLETION: {
        Session* s = static_cast<Session*>(user);
        return s->pinForm && !s->answered ? answerPin(wsi) : 0;
    }
    case LWS_CALLBACK_HTTP_WRITEABLE:
        return writeBody(wsi);
    case LWS_CALLBACK_CLOSED_HTTP:
        if (user) freeOwned(static_cast<Session*>(user));
        return 0;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        return 1; // an upgrade that names no protocol of ours
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        lws_callback_on_writable_all_protocol(lws_get_context(wsi), &protocols[1]);
        return 0;
    default:
        return lws_callback_http_dummy(wsi, reason, user, in, len);
    }
}

int sendState(lws* wsi) {
    std::string out(LWS_PRE, '\0');
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        out += shared.statusJson;
    }
    size_t length = out.size() - LWS_PRE;
    auto* data = reinterpret_cast<unsigned char*>(out.data()) + LWS_PRE;
    return lws_write(wsi, data, length, LWS_WRITE_TEXT) == int(length) ? 0 : -1;
}

int liveCallback(lws* wsi, lws_callback_reasons reason, void*, void*, size_t) {
    if (!current(wsi)) return -1;
    switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        guardRequested(wsi);
        return liveAllowed(wsi) ? 0 : 1;
    case LWS_CALLBACK_ESTABLISHED:
        lws_callback_on_writable(wsi);
        return 0;
    case LWS_CALLBACK_SERVER_WRITEABLE:
        return sendState(wsi);
    default:
        return 0;
    }
}

const lws_protocols protocols[] = {
    {"http", httpCallback, sizeof(Session), 0, 0, nullptr, 0},
    {"velandor", liveCallback, 0, 1024, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

std::vector<std::string> bindAddresses(const std::string& bind) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= bind.size()) {
        size_t end = bind.find(',', start);
        if (end == std::string::npos) end = bind.size();
        std::string one = bind.substr(start, end - start);
        if (!one.empty()) out.push_back(one);
        start = end + 1;
    }
    if (out.empty()) out.push_back("");
    return out;
}

// Every address of the machine's interfaces, IPv4 and IPv6 that is not
// link-local; the loopback ones last, as no phone can open them and the
// first is the one the console shows and codes as its QR code.
std::vector<std::string> machineAddresses() {
    std::vector<std::string> out, loopback;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        char host[NI_MAXHOST];
        socklen_t size = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (getnameinfo(a->ifa_addr, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        std::string name = host;
        if (name.find('%') != std::string::npos || name.rfind("fe80", 0) == 0) continue;
        std::vector<std::string>& into = (a->ifa_flags & IFF_LOOPBACK) ? loopback : out;
        into.push_back(family == AF_INET6 ? "[" + name + "]" : name);
    }
    freeifaddrs(list);
    out.insert(out.end(), loopback.begin(), loopback.end());
    return out;
}

std::vector<std::string> pageUrls(const std::vector<std::string>& binds, int port) {
    std::vector<std::string> hosts;
    for (const std::string& b : binds) {
        if (b.empty() || b == "0.0.0.0" || b == "::") return pageUrls(machineAddresses(), port);
        hosts.push_back(b.find(':') != std::string::npos && b[0] != '[' ? "[" + b + "]" : b);
    }
    std::vector<std::string> urls;
    for (const std::string& h : hosts)
        urls.push_back(std::string(tls ? "https://" : "http://") + h + ":" + std::to_string(port) +
                       "/");
    return urls;
}

bool addListener(const RemoteListen& listen, const std::string& address, int number) {
    lws_context_creation_info info{};
    std::string name = "velandor-" + std::to_string(number);
    info.vhost_name = name.c_str();
    info.port = listen.port;
    // The listener, not only the context, must ask for TLS, or it speaks plain HTTP.
    info.options = tls ? LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT : 0;
    info.iface = address.empty() ? nullptr : address.c_str();
    // An IPv4 address is looked for among the IPv6 ones unless IPv6 is off for
    // this listener; without that it would listen on every address.
    if (!address.empty() && address.find(':') == std::string::npos)
        info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
    info.protocols = protocols;
    info.ssl_cert_filepath = tls ? listen.certFile.c_str() : nullptr;
    info.ssl_private_key_filepath = tls ? listen.keyFile.c_str() : nullptr;
    if (lws_create_vhost(context, &info)) return true;
    std::fprintf(stderr, "remote control: cannot listen on %s port %d\n",
                 address.empty() ? "every address" : address.c_str(), listen.port);
    return false;
}

// One per context, so that a context given up keeps its own.
struct BeatTimer {
    lws_sorted_usec_list_t sul; // first: the timer's callback gets its address
    lws_context* owner;
    uintptr_t number; // the owner's
};

// Beats once a second on the listener's own thread, so that poll wakes for it.
void beat(lws_sorted_usec_list_t* sul) {
    BeatTimer* timer = reinterpret_cast<BeatTimer*>(sul);
    if (serving.load() != timer->number) return;
    guardBeat();
    lws_sul_schedule(timer->owner, 0, &timer->sul, beat, beatMs * LWS_US_PER_MS);
}

void serve(lws_context* mine, BeatTimer* timer) {
    pthread_setname_np(pthread_self(), "remote");
    lws_sul_schedule(mine, 0, &timer->sul, beat, beatMs * LWS_US_PER_MS);
    uintptr_t number = timer->number;
    while (!stopping.load() && serving.load() == number)
        lws_service(mine, 0);
}

// The listening sockets of the context just made: those on the port that
// accept connections. libwebsockets tells no vhost's listening socket, and
// taking them from under a thread that may still run inside it is all that is
// safe, so they are found among the process's open descriptors, whatever
// their numbers.
std::vector<int> listeningSockets(int port) {
    std::vector<int> out;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return out;
    while (dirent* entry = readdir(folder)) {
        char* end = nullptr;
        long number = std::strtol(entry->d_name, &end, 10);
        int fd = int(number);
        if (end == entry->d_name || *end != '\0' || fd < 3 || fd == dirfd(folder)) continue;
        int accepting = 0;
        socklen_t size = sizeof accepting;
        sockaddr_storage local{};
        socklen_t localSize = sizeof local;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || !accepting)
            continue;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
        int own = local.ss_family == AF_INET6
                      ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                      : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
        if (own == port) out.push_back(fd);
    }
    closedir(folder);
    return out;
}
std::vector<int> ownListeners;

// The PIN file's place: $XDG_RUNTIME_DIR, the user's own folder for a
// session's files (owner only, emptied at log-out); "" without one.
std::string runtimePinFile() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || dir[0] != '/') return "";
    return std::string(dir) + "/" + remotePinFileName;
}

// A context with a listener on each address asked for, served on a thread
// of its own; false with the reason told.
bool startListening() {
    lws_context_creation_info info{};
    info.options =
        LWS_SERVER_OPTION_EXPLICIT_VHOSTS | (tls ? LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT : 0);
    uintptr_t number = serving.load() + 1;
    info.user = reinterpret_cast<void*>(number);
    serving = number;
    context = lws_create_context(&info);
    if (!context) {
        std::fprintf(stderr, "remote control: libwebsockets cannot start\n");
        return false;
    }
    std::vector<std::string> binds = bindAddresses(listening.bind);
    for (size_t i = 0; i < binds.size(); ++i)
        if (!addListener(listening, binds[i], int(i))) {
            lws_context_destroy(context);
            context = nullptr;
            return false;
        }
    ownListeners = listeningSockets(listening.port);
    guardForgetAll();
    beatTimer = new BeatTimer{{}, context, number};
    listener = new std::thread(serve, context, beatTimer);
    return true;
}

void stopListener() {
    if (!listener) return;
    stopping = true;
    lws_cancel_service(context);
    listener->join();
    delete listener;
    listener = nullptr;
    lws_context_destroy(context);
    context = nullptr;
    delete beatTimer;
    beatTimer = nullptr;
    if (!pinFile.empty()) unlink(pinFile.c_str());
}

// A thread that no longer serves cannot be stopped from outside: it is left
// as it is, its context given up (its callbacks refuse everything from now
// on) and its listening sockets taken from under it, so that a fresh context
// can listen on the same port. The pairing goes on as it was.
void startAfresh() {
    std::fprintf(stderr, "remote control: the listener stopped serving; it is started afresh\n");
    serving = serving.load() + 1; // the old context's callbacks refuse from now on
    int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (int fd : ownListeners) {
        shutdown(fd, SHUT_RDWR);
        if (nothing >= 0) dup2(nothing, fd); // the number stays taken, the socket goes
    }
    if (nothing >= 0) close(nothing);
    listener->detach();
    delete listener;
    listener = nullptr;
    context = nullptr;
    beatTimer = nullptr; // the thread given up may still hold it
    startListening();
}
} // namespace

bool remoteStart(const RemoteListen& listen, RemoteAccess& access) {
    if (context) return false;
    if (listen.certFile.empty() != listen.keyFile.empty()) {
        std::fprintf(stderr,
                     "remote control: a certificate needs its key, and a key its certificate\n");
        return false;
    }
    pairing = pairingStart(listen.pin);
    if (pairing.pin.empty()) {
        std::fprintf(stderr, "remote control: the system's random source cannot be read\n");
        return false;
    }
    listening = listen;
    pinFile = listen.pinToFile ? runtimePinFile() : "";
    if (listen.pinToFile && pinFile.empty()) {
        std::fprintf(stderr, "remote control: no PIN: $XDG_RUNTIME_DIR is not set and "
                             "show.conf names no remotePin\n");
        return false;
    }
    if (!pinFile.empty() && !guardWritePinFile(pinFile, pairing.pin)) return false;
    access.pinFile = pinFile;
    pages[0] = remotePageText("de");
    pages[1] = remotePageText("en");
    shared.pin = pairing.pin;
    tls = !listen.certFile.empty();
    lws_set_log_level(LLL_ERR, guardLibraryLog);
    std::vector<std::string> binds = bindAddresses(listen.bind);
    access.pin = pairing.pin;
    access.urls = pageUrls(binds, listen.port);
    everyAddress = false;
    for (const std::string& b : binds)
        everyAddress |= b.empty() || b == "0.0.0.0" || b == "::";
    servedHosts = everyAddress ? machineAddresses() : std::vector<std::string>{};
    hostsReadAt = clockNow();
    for (const std::string& url : access.urls) {
        size_t from = url.find("//") + 2, to = url.rfind(':');
        if (!everyAddress) servedHosts.push_back(url.substr(from, to - from));
    }
    if (!startListening()) return false;
    std::atexit(stopListener);
    return true;
}

void remoteWatch() {
    if (!listener) return;
    int32_t now = clockNow();
    uint64_t beats = guardBeats();
    if (!watch.started || beats != watch.beats) {
        watch = Watch{beats, now, true};
        return;
    }
    if (clockSince(now, watch.since) < stalledMs) return;
    startAfresh();
    watch = Watch{};
}

int32_t remotePairingChanges() {
    return pairingChanges.load();
}

void remotePairingNow(std::string& pin, bool& full) {
    std::lock_guard<std::mutex> hold(shared.lock);
    pin = shared.pin;
    full = shared.full;
}

bool remoteTake(RemoteCommand& command) {
    return commandQueueTake(commands, command);
}

void remotePublish(const RemoteStatus& status) {
    std::string json = remoteStatusJson(status);
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.statusJson = std::move(json);
    }
    if (context) lws_cancel_service(context);
}

// A copy only: the stills are the main thread's, and encoding would hold up its loop.
void remotePublishPicture(RemotePicture which, int32_t hold) {
    StillPixels still;
    std::vector<unsigned char> pixels;
    bool have = hold >= 0 && stillPixels(hold, still);
    if (have) pixels.assign(still.bgr0, still.bgr0 + size_t(still.stride) * size_t(still.height));
    std::lock_guard<std::mutex> lock(shared.lock);
    SharedPicture& p = shared.pictures[int(which)];
    ++p.generation;
    p.stillCopy.swap(pixels);
    p.stillShape = StillPixels{nullptr, still.width, still.height, still.stride};
    p.stillPending = have;
    p.picture.clear();
}
