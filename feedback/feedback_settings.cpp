#include "feedback/feedback_settings.h"

#include <sstream>

#include "platform/files.h"
#include "platform/process.h"
#include "show/user_config.h"

namespace {
constexpr const char* passwordVariable = "VELANDOR_FEEDBACK_PASSWORD";
constexpr size_t settingsMaxBytes = 1 << 20; // a settings file of a few lines; larger is none

void applySetting(FeedbackSettings& s, const std::string& key, const std::string& value) {
    if (key == "smtpServer") s.smtpServer = value;
    if (key == "mailAddress") s.mailAddress = value;
    if (key == "login") s.login = value;
    if (key == "password") s.password = value;
    if (key == "caFile") s.caFile = value;
}

FeedbackSettings readSettingsFile(const std::string& path) {
    FeedbackSettings s;
    std::string content;
    if (path.empty() || !fileReadText(path, content, settingsMaxBytes)) return s;
    std::istringstream file(content);
    std::string line;
    while (std::getline(file, line)) {
        std::string text = trimmedText(line);
        size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || equals == std::string::npos) continue;
        applySetting(s, trimmedText(text.substr(0, equals)), trimmedText(text.substr(equals + 1)));
    }
    return s;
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
    bool refused = !s.password.empty() && fileReadableByOthers(path);
    if (!s.password.empty()) processKeepSecret(); // it was in memory, if only to be refused
    if (refused) s = FeedbackSettings{};
    if (refused) s.refusedFile = path;
    std::string password;
    if (processEnvironment(passwordVariable, password)) s.password = password;
    if (!s.password.empty()) processKeepSecret();
    return s;
}
