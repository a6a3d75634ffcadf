#include "show/user_config.h"

#include <cstdlib>

namespace {
std::string userFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    return std::string(home) + underHome;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? "" : folder + "/velandor/" + name;
}
} // namespace

std::string userConfigFile(const std::string& name) {
    return inFolder(userFolder("XDG_CONFIG_HOME", "/.config"), name);
}

std::string userDataFile(const std::string& name) {
    return inFolder(userFolder("XDG_DATA_HOME", "/.local/share"), name);
}

std::string trimmedText(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
