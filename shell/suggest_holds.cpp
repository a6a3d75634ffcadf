#include "shell/suggest_holds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "shell/talk_file.h"

namespace {
// A scanned pixel is the average of some 80 movie pixels (1024 x 768) or more:
// the encoder's noise on a still picture moves it by a few gray levels (2 in
// H.264 at CRF 26, 10 in MPEG-4 part 2 at q 12 over film grain), while anything
// a person notices (a line of text, a picture, a colour) moves the pixels it
// covers by tens of levels (a new line of 28-point text: 130 pixels by up to 95).
constexpr int changedLevel = 16;    // gray levels (of 255) a pixel must move to count
constexpr int changedPixelsMin = 4; // pixels of the 128 x 72 that make a change visible
constexpr int scanPixels = movieScanWidth * movieScanHeight;
constexpr int progressBarWidth = 40; // characters between the brackets
// Times differ from exact multiples of a frame by rounding (containers keep
// them in milliseconds or in ticks of their own): a stretch that falls short
// of stillMinSeconds by less than this lasts it.
constexpr double timeResolutionSeconds = 0.001;

// The stretch under way ends at `endSeconds`; it is a still when it lasted long enough.
void closeStretch(StillSearch& s, double endSeconds) {
    if (s.referenceFrame < 0) return;
    if (endSeconds - s.referenceSeconds >= stillMinSeconds - timeResolutionSeconds)
        s.stills.push_back(s.referenceFrame);
}

void drawProgressBar(double fraction, int& shownPercent) {
    int percent = int(fraction * 100);
    if (percent == shownPercent) return;
    shownPercent = percent;
    int filled = int(fraction * progressBarWidth);
    std::string bar(size_t(filled), '#');
    bar.resize(progressBarWidth, '.');
    std::fprintf(stderr, "\rreading the movie [%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}

// "m:ss" of a frame's time into the movie, seconds rounded down.
std::string timeText(int frame, double framesPerSecond) {
    int seconds = int(frame / framesPerSecond);
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}
} // namespace

bool visibleChange(const unsigned char* gray, const unsigned char* other) {
    int changed = 0;
    for (int i = 0; i < scanPixels; ++i)
        if (std::abs(int(gray[i]) - int(other[i])) > changedLevel && ++changed >= changedPixelsMin)
            return true;
    return false;
}

void stillSearchStart(StillSearch& s, double framesPerSecond) {
    s = StillSearch{};
    s.framesPerSecond = framesPerSecond > 0 ? framesPerSecond : s.framesPerSecond;
}

// Each picture is compared with the stretch's first, not with the one before:
// a slow fade or pan, each step too small to see, still ends the stretch.
void stillSearchTake(StillSearch& s, const MovieScanPicture& picture) {
    s.lastSeconds = picture.seconds;
    if (s.referenceFrame >= 0 && !visibleChange(picture.gray, s.reference.data())) return;
    closeStretch(s, picture.seconds);
    s.reference.assign(picture.gray, picture.gray + scanPixels);
    s.referenceFrame = picture.frame;
    s.referenceSeconds = picture.seconds;
}

void stillSearchEnd(StillSearch& s, double seconds) {
    bool known = seconds > s.lastSeconds;
    closeStretch(s, known ? seconds : s.lastSeconds + 1 / s.framesPerSecond);
    s.referenceFrame = -1;
}

std::vector<int> suggestedStills(const std::string& path, MovieScanFacts& facts, std::string& fault,
                                 bool drawProgress) {
    if (!movieScanOpen(path, facts, fault)) return {};
    drawProgress = drawProgress && processErrorIsTerminal();
    StillSearch search;
    stillSearchStart(search, facts.framesPerSecond);
    MovieScanPicture picture;
    int shownPercent = -1;
    while (movieScanNext(picture)) {
        stillSearchTake(search, picture);
        if (drawProgress) drawProgressBar(picture.progress, shownPercent);
    }
    movieScanClose();
    if (drawProgress) std::fprintf(stderr, "\n");
    if (search.lastSeconds < 0) fault = "no picture could be decoded";
    stillSearchEnd(search, facts.seconds);
    return search.stills;
}

std::string fileTitle(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

Talk suggestedTalk(const std::string& moviePath, const std::vector<int>& stills,
                   const MovieScanFacts& facts) {
    Talk t;
    t.title = fileTitle(moviePath);
    t.movie = moviePath;
    for (size_t i = 0; i < stills.size(); ++i) {
        std::string label =
            "Halt " + std::to_string(i) + " (" + timeText(stills[i], facts.framesPerSecond) + ")";
        t.holds.push_back(talkHold(stills[i], label));
    }
    t.endFrame = stills.empty() ? std::max(0, facts.frameCount - 1) : stills.back();
    t.finaleFromFrame = t.endFrame;
    return t;
}

int runSuggestHolds(const std::string& program, const std::string& moviePath) {
    MovieScanFacts facts;
    std::string fault;
    std::vector<int> stills = suggestedStills(moviePath, facts, fault, true);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), moviePath.c_str(), fault.c_str());
        return 1;
    }
    std::printf("%s", talkToml(suggestedTalk(moviePath, stills, facts)).c_str());
    std::fprintf(stderr, "%s: %zu still stretch(es) of %g s or more in %s\n", program.c_str(),
                 stills.size(), stillMinSeconds, moviePath.c_str());
    return 0;
}
