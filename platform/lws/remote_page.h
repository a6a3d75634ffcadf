#pragma once
#include <string>

// The phone's page: one HTML document with its style and script, built into
// the program so that it asks nothing of any other machine. Made once in each
// language when the listener starts; served in the user's unless the browser
// asks for the other.
std::string remotePageText(const char* language); // "de" or "en"
// The language of the page for a browser's Accept-Language header: the one of
// "de" and "en" it weighs highest (the first listed on a tie), else `fallback`.
const char* remotePageLanguage(const std::string& acceptLanguage, const char* fallback);
