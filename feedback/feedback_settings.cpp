#include "feedback/feedback_settings.h"

#include <cstdlib>
#include <fstream>

#include "shell/user_config.h"

namespace {
constexpr const char* passwordVariable = "VELANDOR_FEEDBACK_PASSWORD";

void applySetting(FeedbackSettings& s, const std::string& key, const std::string& value) {
    if (key == "smtpServer") s.smtpServer = value;
    if (key == "mailAddress") s.mailAddress = value;
    if (key == "login") s.login = value;
    if (key == "password") s.password = value;
    if (key == "caFile") s.caFile = value;
}
} // namespace

std::string feedbackSettingsPath() {
    return userConfigFile("feedback.conf");
}

std::string feedbackLocalPath() {
    return userDataFile("feedback.txt");
}

FeedbackSettings readFeedbackSettings() {
    FeedbackSettings s;
    std::string path = feedbackSettingsPath();
    std::ifstream file;
    if (!path.empty()) file.open(path);
    std::string line;
    while (file && std::getline(file, line)) {
        std::string text = trimmedText(line);
        size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || equals == std::string::npos) continue;
        applySetting(s, trimmedText(text.substr(0, equals)), trimmedText(text.substr(equals + 1)));
    }
    const char* password = std::getenv(passwordVariable);
    if (password) s.password = password;
    return s;
}
