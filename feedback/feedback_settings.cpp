#include "feedback/feedback_settings.h"

#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "show/settings_file.h"
#include "show/user_config.h"

namespace {
constexpr const char* passwordVariable = "VELANDOR_FEEDBACK_PASSWORD";
constexpr size_t settingsMaxBytes = 1 << 20; // a settings file of a few lines; larger is none

struct FeedbackKey {
    SettingsKey key;
    std::string FeedbackSettings::*field;
};
const FeedbackKey feedbackKeys[] = {
    {{"smtpServer", TomlKind::text}, &FeedbackSettings::smtpServer},
    {{"mailAddress", TomlKind::text}, &FeedbackSettings::mailAddress},
    {{"login", TomlKind::text}, &FeedbackSettings::login},
    {{"password", TomlKind::text, true}, &FeedbackSettings::password},
    {{"caFile", TomlKind::text}, &FeedbackSettings::caFile},
};

// The settings of the file at `path`; none when there is no such file, and
// none but the fault when it is not good TOML of these keys.
FeedbackSettings readSettingsFile(const std::string& path) {
    FeedbackSettings s;
    std::string content;
    if (path.empty() || !fileReadText(path, content, settingsMaxBytes)) return s;
    std::vector<SettingsKey> keys;
    for (const FeedbackKey& k : feedbackKeys)
        keys.push_back(k.key);
    std::vector<SettingsValue> values;
    if (!readSettingsText(content, keys, values, s.fault)) {
        s.fault = path + ": " + s.fault;
        // A file that is not TOML may still hold a password in its text.
        if (content.find("password") != std::string::npos) processKeepSecret();
        return s;
    }
    for (const SettingsValue& value : values)
        s.*feedbackKeys[value.key].field = value.text;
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
