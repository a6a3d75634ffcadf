#include "authoring/progress_bar.h"

#include <cstdio>

namespace {
constexpr int progressBarWidth = 40; // characters between the brackets
}

void drawProgressBar(const std::string& what, double fraction, int& shownPercent) {
    int percent = int(fraction * 100);
    if (percent == shownPercent) return;
    shownPercent = percent;
    int filled = int(fraction * progressBarWidth);
    std::string bar(size_t(filled), '#');
    bar.resize(progressBarWidth, '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", what.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
}
