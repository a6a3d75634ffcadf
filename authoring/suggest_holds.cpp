#include "authoring/suggest_holds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "authoring/progress_bar.h"
#include "platform/i18n.h"
#include "platform/process.h"
#include "playback/presenter_keys.h"
#include "show/hold_table.h"
#include "talk/talk_file.h"

namespace {
// "m:ss" of a frame's time into the movie, seconds rounded down.
std::string timeText(int frame, double framesPerSecond) {
    int seconds = int(frame / framesPerSecond);
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

bool longer(const SuggestedStill& a, const SuggestedStill& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.frame < b.frame;
}

bool tooClose(const std::vector<SuggestedStill>& kept, const SuggestedStill& still) {
    return std::any_of(kept.begin(), kept.end(), [&](const SuggestedStill& k) {
        return std::abs(k.frame - still.frame) <= backLeadFrames;
    });
}

void tellKept(const std::string& program, size_t kept, size_t found) {
    if (kept == found) return;
    std::fprintf(stderr,
                 i18nText("%s: %zu still stretches, more than a talk holds: kept the %zu longest, "
                          "dropped %zu\n"),
                 program.c_str(), found, kept, found - kept);
}
} // namespace

std::vector<SuggestedStill> suggestedStills(const std::string& path, MovieScanFacts& facts,
                                            std::string& fault, bool drawProgress) {
    if (!movieScanOpen(path, facts, fault)) return {};
    drawProgress = drawProgress && processErrorIsTerminal();
    StillSearch search;
    stillSearchStart(search, facts.framesPerSecond);
    MovieScanPicture picture;
    int shownPercent = -1;
    while (movieScanNext(picture)) {
        stillSearchTake(search, picture);
        if (drawProgress)
            drawProgressBar(i18nText("reading the movie"), picture.progress, shownPercent);
    }
    movieScanClose();
    if (drawProgress) std::fprintf(stderr, "\n");
    if (search.lastSeconds < 0) fault = i18nText("no picture could be decoded");
    stillSearchEnd(search, facts.seconds);
    return search.stills;
}

std::vector<int> stillFrames(const std::vector<SuggestedStill>& stills) {
    std::vector<int> frames;
    for (const SuggestedStill& s : stills)
        frames.push_back(s.frame);
    return frames;
}

std::vector<SuggestedStill> keptStills(const std::vector<SuggestedStill>& stills, int limit) {
    std::vector<SuggestedStill> byLength(stills);
    std::stable_sort(byLength.begin(), byLength.end(), longer);
    std::vector<SuggestedStill> kept;
    for (const SuggestedStill& s : byLength)
        if (int(kept.size()) < limit && !tooClose(kept, s)) kept.push_back(s);
    std::sort(kept.begin(), kept.end(),
              [](const SuggestedStill& a, const SuggestedStill& b) { return a.frame < b.frame; });
    return kept;
}

int suggestedHoldsMax() {
    return maxHolds - 1;
}

std::string fileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileTitle(const std::string& path) {
    std::string name = fileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

Talk suggestedTalk(const std::string& moviePath, const std::vector<int>& stills,
                   const MovieScanFacts& facts) {
    Talk t;
    t.title = fileTitle(moviePath);
    t.movie = moviePath;
    for (size_t i = 0; i < stills.size(); ++i) {
        char label[128];
        std::snprintf(label, sizeof label, i18nText("Hold %zu (%s)"), i,
                      timeText(stills[i], facts.framesPerSecond).c_str());
        t.holds.push_back(talkHold(stills[i], label));
    }
    t.endFrame = stills.empty() ? std::max(0, facts.frameCount - 1) : stills.back();
    t.finaleFromFrame = t.endFrame;
    return t;
}

int runSuggestHolds(const std::string& program, const std::string& moviePath) {
    MovieScanFacts facts;
    std::string fault;
    std::vector<SuggestedStill> found = suggestedStills(moviePath, facts, fault, true);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), moviePath.c_str(), fault.c_str());
        return 1;
    }
    std::vector<SuggestedStill> kept = keptStills(found, suggestedHoldsMax());
    Talk t = suggestedTalk(fileName(moviePath), stillFrames(kept), facts);
    std::printf("%s", talkToml(t).c_str());
    tellKept(program, kept.size(), found.size());
    std::fprintf(stderr, i18nText("%s: %zu still stretch(es) of %g s or more in %s\n"),
                 program.c_str(), found.size(), stillMinSeconds, moviePath.c_str());
    return 0;
}
