#pragma once
#include <string>

// Fonts. Main thread only.
bool fontLoad(int font, const std::string& face, int points); // false: no face can be had
bool fontExists(int font);
