#pragma once
#include <string>

// The user's own files, in the folders of files.h (fileUserConfigDir,
// fileUserDataDir). Any thread. "" when there is no such folder.
std::string userConfigFile(const std::string& name); // $XDG_CONFIG_HOME/velandor/<name>
std::string userDataFile(const std::string& name);   // $XDG_DATA_HOME/velandor/<name>

std::string trimmedText(const std::string& text); // without leading and trailing blanks and CR
