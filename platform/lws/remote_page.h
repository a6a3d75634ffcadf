#pragma once
#include <string>

// The phone's page: one HTML document with its style and script, built into
// the program so that it asks nothing of any other machine. In the user's
// language (platform/i18n.h); made once, when the listener starts.
std::string remotePageText();
