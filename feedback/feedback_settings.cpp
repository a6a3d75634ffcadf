#include "feedback/feedback_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace {
constexpr const char* passwordVariable = "VELANDOR_FEEDBACK_PASSWORD";

std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A user folder after the desktop's base-directory rule: the variable when it
// holds an absolute path, else the default under $HOME.
std::string userFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    return std::string(home) + underHome;
}

void applySetting(FeedbackSettings& s, const std::string& key, const std::string& value) {
    if (key == "smtpServer") s.smtpServer = value;
    if (key == "mailAddress") s.mailAddress = value;
    if (key == "login") s.login = value;
    if (key == "password") s.password = value;
    if (key == "caFile") s.caFile = value;
}

FeedbackSettings readSettingsFile(const std::string& path) {
    FeedbackSettings s;
    std::ifstream file;
    if (!path.empty()) file.open(path);
    std::string line;
    while (file && std::getline(file, line)) {
        std::string text = trimmed(line);
        size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || equals == std::string::npos) continue;
        applySetting(s, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)));
    }
    return s;
}

bool readableByOthers(const std::string& path) {
    using std::filesystem::perms;
    std::error_code error;
    perms mode = std::filesystem::status(path, error).permissions();
    return !error && (mode & (perms::group_read | perms::others_read)) != perms::none;
}
} // namespace

std::string feedbackSettingsPath() {
    std::string dir = userFolder("XDG_CONFIG_HOME", "/.config");
    return dir.empty() ? "" : dir + "/velandor/feedback.conf";
}

std::string feedbackLocalPath() {
    std::string dir = userFolder("XDG_DATA_HOME", "/.local/share");
    return dir.empty() ? "" : dir + "/velandor/feedback.txt";
}

FeedbackSettings readFeedbackSettings() {
    std::string path = feedbackSettingsPath();
    FeedbackSettings s = readSettingsFile(path);
    bool refused = !s.password.empty() && readableByOthers(path);
    if (!s.password.empty()) processKeepSecret(); // it was in memory, if only to be refused
    if (refused) s = FeedbackSettings{};
    if (refused) s.refusedFile = path;
    const char* password = std::getenv(passwordVariable);
    if (password) s.password = password;
    if (!s.password.empty()) processKeepSecret();
    return s;
}
