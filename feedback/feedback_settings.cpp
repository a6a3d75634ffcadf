#include "feedback/feedback_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/process.h"
#include "show/user_config.h"

namespace {
constexpr const char* passwordVariable = "VELANDOR_FEEDBACK_PASSWORD";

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
        std::string text = trimmedText(line);
        size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || equals == std::string::npos) continue;
        applySetting(s, trimmedText(text.substr(0, equals)), trimmedText(text.substr(equals + 1)));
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
    return userConfigFile("feedback.conf");
}

std::string feedbackLocalPath() {
    return userDataFile("feedback.txt");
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
