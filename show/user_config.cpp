/*
 * Builds the paths of per-user files and trims blanks from text.
 */
#include "show/user_config.h"

#include "platform/files.h"

namespace {
std::string inFolder(const std::string& folder, const std::string& name) {
    // Without the test, an empty folder would give a path at the file system's root.
    return folder.empty() ? "" : folder + "/velandor/" + name;
}
} // namespace

std::string userConfigFile(const std::string& name) {
    return inFolder(fileUserConfigDir(), name);
}

std::string userDataFile(const std::string& name) {
    return inFolder(fileUserDataDir(), name);
}

std::string trimmedText(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    // Blank text ends here: substr would throw on npos.
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
