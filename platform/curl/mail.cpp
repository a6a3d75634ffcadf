// Mail delivery with libcurl's SMTP client. A login is only ever sent over
// TLS (STARTTLS or SMTPS), with the server's certificate verified. Nothing
// here prints, logs or stores the password.
//
// The library (and the TLS, SSH, LDAP... stack under it) is loaded at the first
// mail, not at the program's start: the show sends at most one, at its end, and
// would otherwise keep about 0.8 MiB of their pages resident the whole time. A
// missing library fails as one that cannot start.
#include "platform/mail.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {
constexpr const char* curlLibrary = "libcurl.so.4"; // the ABI the header describes

// The library's calls used here, found once.
struct Curl {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) init;
    decltype(&curl_easy_setopt) setopt;
    decltype(&curl_easy_perform) perform;
    decltype(&curl_easy_strerror) strerror;
    decltype(&curl_easy_cleanup) cleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};
Curl curl;

template <typename Call> bool find(void* library, Call& call, const char* name) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

// True once the library is loaded and started; it stays loaded.
bool loadCurl() {
    void* library = dlopen(curlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    bool found = find(library, curl.globalInit, "curl_global_init") &&
                 find(library, curl.init, "curl_easy_init") &&
                 find(library, curl.setopt, "curl_easy_setopt") &&
                 find(library, curl.perform, "curl_easy_perform") &&
                 find(library, curl.strerror, "curl_easy_strerror") &&
                 find(library, curl.cleanup, "curl_easy_cleanup") &&
                 find(library, curl.slistAppend, "curl_slist_append") &&
                 find(library, curl.slistFreeAll, "curl_slist_free_all");
    return found && curl.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

constexpr long connectTimeoutSeconds = 5;
constexpr long totalTimeoutSeconds = 20;
constexpr int base64LineLength = 76;

struct Upload {
    const std::string* text;
    size_t sent;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* data) {
    auto* upload = static_cast<Upload*>(data);
    size_t n = std::min(size * count, upload->text->size() - upload->sent);
    std::memcpy(buffer, upload->text->data() + upload->sent, n);
    upload->sent += n;
    return n;
}

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

std::string base64(const std::string& data) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        unsigned v = unsigned(uint8_t(data[i])) << 16;
        if (i + 1 < data.size()) v |= unsigned(uint8_t(data[i + 1])) << 8;
        if (i + 2 < data.size()) v |= unsigned(uint8_t(data[i + 2]));
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < data.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? digits[v & 63] : '=';
    }
    return out;
}

// Base64 in short lines: any text, line length and line ending survives SMTP.
std::string base64Lines(const std::string& data) {
    std::string encoded = base64(data), out;
    for (size_t i = 0; i < encoded.size(); i += base64LineLength) {
        out += encoded.substr(i, base64LineLength) + "\r\n";
    }
    return out;
}

std::string headerText(const std::string& text) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 128; });
    return ascii ? text : "=?UTF-8?B?" + base64(text) + "?=";
}

std::string dateHeader() {
    char date[64];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return date;
}

std::string composeMessage(const MailMessage& m) {
    return "Date: " + dateHeader() + "\r\nFrom: <" + m.sender + ">\r\nTo: <" + m.recipient +
           ">\r\nSubject: " + headerText(m.subject) +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           base64Lines(m.body);
}

// "host" and "host:port" get STARTTLS on smtp://, port 465 gets SMTPS.
std::string serverUrl(const std::string& server) {
    if (server.rfind("smtp://", 0) == 0 || server.rfind("smtps://", 0) == 0) return server;
    bool implicitTls = server.size() > 4 && server.compare(server.size() - 4, 4, ":465") == 0;
    return (implicitTls ? "smtps://" : "smtp://") + server;
}

void setLogin(CURL* handle, const MailMessage& m) {
    bool login = !m.login.empty() || !m.password.empty();
    curl.setopt(handle, CURLOPT_USE_SSL, long(login ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!login) return;
    curl.setopt(handle, CURLOPT_USERNAME, m.login.c_str());
    curl.setopt(handle, CURLOPT_PASSWORD, m.password.c_str());
}

bool transfer(CURL* handle, const MailMessage& m, std::string& problem) {
    std::string text = composeMessage(m);
    char details[CURL_ERROR_SIZE] = "";
    Upload upload{&text, 0};
    std::string from = "<" + m.sender + ">", to = "<" + m.recipient + ">";
    curl_slist* recipients = curl.slistAppend(nullptr, to.c_str());
    curl.setopt(handle, CURLOPT_URL, serverUrl(m.server).c_str());
    curl.setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl.setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl.setopt(handle, CURLOPT_TIMEOUT, totalTimeoutSeconds);
    if (!m.caFile.empty()) curl.setopt(handle, CURLOPT_CAINFO, m.caFile.c_str());
    setLogin(handle, m);
    curl.setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl.setopt(handle, CURLOPT_MAIL_RCPT, recipients);
    curl.setopt(handle, CURLOPT_READFUNCTION, readUpload);
    curl.setopt(handle, CURLOPT_READDATA, &upload);
    curl.setopt(handle, CURLOPT_UPLOAD, 1L);
    curl.setopt(handle, CURLOPT_ERRORBUFFER, details);
    CURLcode result = curl.perform(handle);
    curl.setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl.slistFreeAll(recipients);
    // The library's words only (its details name a server's reply code at
    // most): never the login, the password or the text.
    if (result != CURLE_OK) problem = details[0] ? details : curl.strerror(result);
    while (!problem.empty() && std::strchr(" .\r\n", problem.back()))
        problem.pop_back(); // the caller ends the sentence
    return result == CURLE_OK;
}
} // namespace

bool mailSend(const MailMessage& message, std::string& problem) {
    problem = "no server or no mail address set";
    if (message.server.empty() || message.sender.empty() || message.recipient.empty()) return false;
    problem = "a line break in the server, an address or the subject";
    if (hasLineBreak(message.sender) || hasLineBreak(message.recipient) ||
        hasLineBreak(message.server) || hasLineBreak(message.subject))
        return false;
    problem = "the mail library cannot start";
    static bool initialised = loadCurl(); // once, whichever thread mails first
    if (!initialised) return false;
    CURL* handle = curl.init();
    if (!handle) return false;
    problem.clear();
    bool sent = transfer(handle, message, problem);
    curl.cleanup(handle);
    return sent;
}
