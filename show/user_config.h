#pragma once
#include <string>

// The user's own files after the desktop's base-directory rule. Any thread.
// A folder variable counts when it holds an absolute path; else the default
// under $HOME. "" when neither is set.
std::string userConfigFile(const std::string& name); // $XDG_CONFIG_HOME/velandor/<name>
std::string userDataFile(const std::string& name);   // $XDG_DATA_HOME/velandor/<name>

std::string trimmedText(const std::string& text); // without leading and trailing blanks and CR
