#pragma once
#include <string>

// The desktop portal's Screenshot on the session bus, asked without a dialog.
// Waits for the portal's answer at most waitMs; true with the path of the file
// it wrote, false with `why` (no bus, no portal, a refusal, no answer in time).
bool portalScreenshot(int waitMs, std::string& path, std::string& why);
