#include "authoring/still_rule.h"

#include <algorithm>
#include <cstdlib>

namespace {
// A scanned pixel is the average of some 80 movie pixels (1024 x 768) or more.
// A visible change: anything a person notices (a line of text, a picture, a
// colour) moves the pixels it covers by tens of levels (a new line of 28-point
// text: 130 pixels by up to 95).
constexpr int changedLevel = 16;
// The encoder's noise on a still picture, a keyframe's new coding of it and
// the pictures just after a transition included, moves a few pixels by up to
// 7 levels (H.264 at CRF 23, 1280 x 720: 6.4); a picture further off than
// settledLevelFloor (or the stretch's own noise, if more) is not the settled one.
constexpr int settledLevelFloor = 8;
// The last step of a 0.6 s crossfade still carries a fifteenth of the slide
// before (a ghost as faint as the noise where the slides differ by a line);
// the noise carries under a hundredth of it. A picture that carries less than
// this share of the slide before shows the settled picture.
constexpr double ghostShareMax = 1.0 / 30;
// Slides that differ by less than a gray level on average leave no ghost to tell.
constexpr double ghostContrastMin = 1.0;
constexpr int pixelsIgnored = 3; // single pixels a deviation lets go
// Times differ from exact multiples of a frame by rounding (containers keep
// them in milliseconds or in ticks of their own): a still that falls short
// of stillMinSeconds by less than this lasts it.
constexpr double timeResolutionSeconds = 0.001;

bool showsSettled(const GrayPicture& picture, const SettledRun& run, const GrayPicture& before) {
    if (pictureDeviation(picture.data(), run.settled.data()) > run.noise) return false;
    return before.empty() || std::abs(ghostShare(picture, run.settled, before)) < ghostShareMax;
}

bool lastsLongEnough(const SettledRun& run) {
    return run.frame >= 0 &&
           run.endSeconds - run.startSeconds >= stillMinSeconds - timeResolutionSeconds;
}

// A keyframe may move a still's pictures far enough from a stretch's first
// (itself a transition's last step) to start a stretch: the run found in it
// goes on the one before when both show one picture.
bool continues(const SettledRun& before, const SettledRun& run, int stretchFirstFrame) {
    if (before.frame < 0 || !before.toStretchEnd || run.frame != stretchFirstFrame) return false;
    int noise = std::max(before.noise, run.noise);
    return pictureDeviation(run.settled.data(), before.settled.data()) <= noise;
}

void flushPending(StillSearch& s) {
    if (lastsLongEnough(s.pending)) {
        s.stills.push_back(
            SuggestedStill{s.pending.frame, s.pending.endSeconds - s.pending.startSeconds});
        s.lastStill = s.pending.settled;
    }
    s.pending = SettledRun{};
}

// The settled picture of the latest still: the slide a transition comes from.
const GrayPicture& slideBefore(const StillSearch& s) {
    return lastsLongEnough(s.pending) ? s.pending.settled : s.lastStill;
}

void settle(StillSearch& s, const SettledRun& run) {
    if (continues(s.pending, run, s.stretch.frames.front())) {
        s.pending.endSeconds = run.endSeconds;
        s.pending.toStretchEnd = run.toStretchEnd;
        return;
    }
    flushPending(s);
    s.pending = run;
}

void closeStretch(StillSearch& s, double endSeconds) {
    if (s.stretch.pictures.empty()) return;
    settle(s, settledRunOf(s.stretch, endSeconds, slideBefore(s)));
    s.stretch = Stretch{};
}

void keep(Stretch& s, const MovieScanPicture& picture) {
    if (int(s.pictures.size()) >= stretchKeptMax) return;
    s.pictures.emplace_back(picture.gray, picture.gray + scanPixels);
    s.frames.push_back(picture.frame);
    s.seconds.push_back(picture.seconds);
}
} // namespace

// Four counts, filled in turn, so that one pixel's count need not wait for the last one's.
int pictureDeviation(const unsigned char* a, const unsigned char* b) {
    int count[4][256] = {};
    for (int i = 0; i < scanPixels; ++i)
        ++count[i & 3][std::abs(int(a[i]) - int(b[i]))];
    int above = 0;
    for (int level = 255; level > 0; --level) {
        above += count[0][level] + count[1][level] + count[2][level] + count[3][level];
        if (above > pixelsIgnored) return level;
    }
    return 0;
}

// As pictureDeviation(gray, other) > changedLevel, but stops at the first
// pixels that tell.
bool visibleChange(const unsigned char* gray, const unsigned char* other) {
    int changed = 0;
    for (int i = 0; i < scanPixels; ++i)
        if (std::abs(int(gray[i]) - int(other[i])) > changedLevel && ++changed > pixelsIgnored)
            return true;
    return false;
}

double ghostShare(const GrayPicture& picture, const GrayPicture& settled,
                  const GrayPicture& before) {
    double along = 0, contrast = 0;
    for (size_t i = 0; i < settled.size(); ++i) {
        double away = double(before[i]) - double(settled[i]);
        along += (double(picture[i]) - double(settled[i])) * away;
        contrast += away * away;
    }
    if (contrast < ghostContrastMin * double(settled.size())) return 0;
    return along / contrast;
}

GrayPicture medianPicture(const std::vector<GrayPicture>& pictures) {
    if (pictures.size() <= 2) return pictures.front(); // of two, either: they differ by noise
    GrayPicture median(scanPixels);
    std::vector<unsigned char> column(pictures.size());
    for (int i = 0; i < scanPixels; ++i) {
        for (size_t p = 0; p < pictures.size(); ++p)
            column[p] = pictures[p][size_t(i)];
        auto middle = column.begin() + long(column.size() / 2);
        std::nth_element(column.begin(), middle, column.end());
        median[size_t(i)] = *middle;
    }
    return median;
}

int noiseDeviation(const std::vector<GrayPicture>& pictures) {
    std::vector<int> steps;
    for (size_t p = 1; p < pictures.size(); ++p)
        steps.push_back(pictureDeviation(pictures[p].data(), pictures[p - 1].data()));
    if (steps.empty()) return settledLevelFloor;
    auto middle = steps.begin() + long(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return std::max(settledLevelFloor, *middle);
}

SettledRun settledRunOf(const Stretch& s, double endSeconds, const GrayPicture& before) {
    SettledRun run;
    run.settled = medianPicture(s.pictures);
    run.noise = noiseDeviation(s.pictures);
    std::vector<size_t> shown;
    for (size_t i = 0; i < s.pictures.size(); ++i)
        if (showsSettled(s.pictures[i], run, before)) shown.push_back(i);
    if (shown.empty()) return SettledRun{};
    size_t after = shown.back() + 1;
    run.frame = s.frames[shown.front()];
    run.startSeconds = s.seconds[shown.front()];
    run.toStretchEnd = after == s.pictures.size();
    run.endSeconds = run.toStretchEnd ? endSeconds : s.seconds[after];
    return run;
}

void stillSearchStart(StillSearch& s, double framesPerSecond) {
    s = StillSearch{};
    s.framesPerSecond = framesPerSecond > 0 ? framesPerSecond : s.framesPerSecond;
}

// Each picture is compared with the stretch's first, not with the one before:
// a slow fade or pan, each step too small to see, still ends the stretch.
void stillSearchTake(StillSearch& s, const MovieScanPicture& picture) {
    s.lastSeconds = picture.seconds;
    const std::vector<GrayPicture>& kept = s.stretch.pictures;
    if (!kept.empty() && !visibleChange(picture.gray, kept.front().data())) {
        keep(s.stretch, picture);
        return;
    }
    closeStretch(s, picture.seconds);
    keep(s.stretch, picture);
}

void stillSearchEnd(StillSearch& s, double seconds) {
    bool known = seconds > s.lastSeconds;
    closeStretch(s, known ? seconds : s.lastSeconds + 1 / s.framesPerSecond);
    flushPending(s);
}
