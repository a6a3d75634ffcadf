#include "platform/systemd/portal_screenshot.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

// The portal answers a Screenshot call at once with the path of a Request
// object and later, when the picture is written, with that object's Response
// signal: code 0 and the file's uri, or another code for a refusal. The
// request's path is known before the call (it is made of our bus name and the
// handle token we pass), so the signal is listened for before the call is sent
// and cannot be missed.
namespace {
constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* screenshotInterface = "org.freedesktop.portal.Screenshot";
constexpr const char* requestInterface = "org.freedesktop.portal.Request";

using Clock = std::chrono::steady_clock;

struct Answer {
    bool arrived = false;
    uint32_t code = 0; // 0 done; 1 cancelled by the user; 2 ended otherwise
    std::string uri;
};

// "/org/freedesktop/portal/desktop/request/SENDER/TOKEN", SENDER being our
// unique bus name without its ':' and with '_' for each '.'.
std::string requestPath(sd_bus* bus, const std::string& token) {
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus, &unique) < 0 || !unique) return "";
    std::string sender = unique[0] == ':' ? unique + 1 : unique;
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::string(portalPath) + "/request/" + sender + "/" + token;
}

// The results are a{sv}; only "uri" (a string) is read.
void readUri(sd_bus_message* m, Answer& answer) {
    if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        const char* uri = nullptr;
        sd_bus_message_read(m, "s", &key);
        if (key && std::string(key) == "uri" && sd_bus_message_read(m, "v", "s", &uri) > 0 && uri)
            answer.uri = uri;
        else
            sd_bus_message_skip(m, "v");
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
}

int onResponse(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* answer = static_cast<Answer*>(data);
    if (sd_bus_message_read(m, "u", &answer->code) < 0) answer->code = 2;
    readUri(m, *answer);
    answer->arrived = true;
    return 0;
}

int remainingUs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

std::string reasonOf(const Answer& answer, int waitMs) {
    if (!answer.arrived)
        return "the desktop portal did not answer within " + std::to_string(waitMs / 1000) + " s";
    if (answer.code == 1) return "the desktop portal's screenshot was cancelled";
    if (answer.code != 0)
        return "the desktop portal refused the screenshot (response " +
               std::to_string(answer.code) + ")";
    return "the desktop portal answered with no file ('" + answer.uri + "')";
}

// The call itself, within the same deadline: a portal started by the bus on
// demand, or one that hangs, counts against it.
bool sendRequest(sd_bus* bus, const std::string& token, Clock::time_point deadline, int waitMs,
                 std::string& why) {
    sd_bus_set_method_call_timeout(bus, uint64_t(remainingUs(deadline)) + 1);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call_method(bus, portalName, portalPath, screenshotInterface, "Screenshot",
                               &error, &reply, "sa{sv}", "", 2, "handle_token", "s", token.c_str(),
                               "interactive", "b", 0);
    if (r == -ETIMEDOUT)
        why = reasonOf(Answer{}, waitMs);
    else if (r < 0)
        why = std::string("the desktop portal cannot be asked (") +
              (error.message ? error.message : "no answer") + ")";
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return r >= 0;
}

bool waitForAnswer(sd_bus* bus, const Answer& answer, Clock::time_point deadline) {
    while (!answer.arrived) {
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) return false;
        if (r > 0) continue;
        int left = remainingUs(deadline);
        if (left == 0) return false;
        if (sd_bus_wait(bus, uint64_t(left)) < 0) return false;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "file:///tmp/a%20b.png" -> "/tmp/a b.png"; "" for any other kind of uri.
std::string fileOfUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return "";
    std::string rest = uri.substr(scheme.size());
    size_t slash = rest.find('/'); // an empty host or "localhost"
    if (slash == std::string::npos) return "";
    std::string path;
    for (size_t i = slash; i < rest.size(); ++i) {
        int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        if (rest[i] == '%' && high >= 0 && low >= 0) {
            path += char(high * 16 + low);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

bool askPortal(sd_bus* bus, int waitMs, std::string& path, std::string& why) {
    auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    static int calls = 0;
    std::string token = "velandor" + std::to_string(getpid()) + "_" + std::to_string(++calls);
    Answer answer;
    sd_bus_slot* slot = nullptr;
    // The bus's own calls (the signal's match rule) keep to the wait as well.
    sd_bus_set_method_call_timeout(bus, uint64_t(waitMs) * 1000);
    std::string request = requestPath(bus, token);
    if (request.empty() ||
        sd_bus_match_signal(bus, &slot, nullptr, request.c_str(), requestInterface, "Response",
                            onResponse, &answer) < 0) {
        why = "the session bus does not pass on the desktop portal's answer";
        return false;
    }
    bool asked =
        sendRequest(bus, token, deadline, waitMs, why) && waitForAnswer(bus, answer, deadline);
    sd_bus_slot_unref(slot);
    if (!asked && !why.empty()) return false;
    path = answer.code == 0 ? fileOfUri(answer.uri) : "";
    if (!path.empty()) return true;
    why = reasonOf(answer, waitMs);
    return false;
}
} // namespace

bool portalScreenshot(int waitMs, std::string& path, std::string& why) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        why = "no session bus";
        return false;
    }
    bool taken = askPortal(bus, waitMs, path, why);
    sd_bus_flush_close_unref(bus);
    return taken;
}
