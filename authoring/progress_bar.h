#pragma once
#include <string>

// A bar on standard error, redrawn in place: "\r<what> [####....]  50%". Drawn
// only when the percentage changes; `shownPercent` starts at -1.
void drawProgressBar(const std::string& what, double fraction, int& shownPercent);
