// The strip below the movie in --mark: the frame, its time, what stands on it,
// a line of keys or the note of the last key, and a timeline of the marks.
#include "authoring/mark_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/design_size.h"
#include "platform/display.h"
#include "platform/i18n.h"
#include "show/objects.h"
#include "show/rgb.h"

namespace {
constexpr int stripTop = designHeight - markStripHeight;
constexpr int timelineY = stripTop + 4;
constexpr int timelineHeight = 10;
constexpr int statusY = stripTop + 18;
constexpr int helpY = stripTop + 36;
constexpr int textX = 8;
constexpr int opaqueTextMode = 0;
constexpr const char* helpLine = i18nMark(
    "Space: play/pause  \u2190/\u2192: frame  PgUp/PgDn: hold  Home/End  H: hold  C: music  "
    "E: end  F: finale  S: save  Esc: quit");

constexpr Rgb stripBack{0, 0, 0};
constexpr Rgb timelineBack{48, 48, 48};
constexpr Rgb stillColor{120, 120, 120};
constexpr Rgb holdColor{255, 200, 0};
constexpr Rgb cueColor{80, 160, 255};
constexpr Rgb endColor{230, 40, 40};
constexpr Rgb finaleColor{255, 120, 200};
constexpr Rgb positionColor{255, 255, 255};

// "m:ss.cc" of a frame's time into the movie, the hundredths after the locale's decimal point.
std::string timeText(int frame) {
    // Rounded down in whole hundredths; the small lift keeps 359 / 25 at 14.36.
    long total = long(std::floor(frame * 100.0 / mark.framesPerSecond + 1e-6));
    long whole = total / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld%c%02ld", whole / 60, whole % 60, i18nDecimalPoint(),
                  total % 100);
    return text;
}

std::string marksHere() {
    std::string here;
    int hold = markHoldIndexAt(mark.frame);
    if (hold >= 0) here += std::string("  ") + i18nText("Hold") + " " + std::to_string(hold);
    if (std::binary_search(mark.stills.begin(), mark.stills.end(), mark.frame))
        here += std::string("  ") + i18nText("suggested");
    for (const TalkCue& c : mark.marks.music)
        if (c.frame == mark.frame) here += std::string("  ") + i18nText("Music") + " " + c.file;
    for (size_t i = 0; i < mark.marks.holds.size(); ++i)
        if (markLoopOf(mark.marks, i) == mark.frame)
            here += std::string("  ") + i18nText("Loop into hold") + " " + std::to_string(i);
    if (mark.frame == mark.marks.endFrame) here += std::string("  ") + i18nText("End");
    if (mark.frame == mark.marks.finaleFromFrame)
        here += std::string("  ") + i18nText("Finale from");
    return here;
}

int timelineX(int frame) {
    if (mark.lastFrame <= 0) return 0;
    return int(int64_t(frame) * (designWidth - 2) / mark.lastFrame);
}

void tick(int frame, Rgb c, int width) {
    displayFillRect(timelineX(frame), timelineY, width, timelineHeight, c.r, c.g, c.b);
}

void drawTimeline() {
    displayFillRect(0, timelineY, designWidth, timelineHeight, timelineBack.r, timelineBack.g,
                    timelineBack.b);
    for (int still : mark.stills)
        tick(still, stillColor, 1);
    for (const TalkCue& c : mark.marks.music)
        tick(c.frame, cueColor, 2);
    for (int hold : mark.marks.holds)
        tick(hold, holdColor, 2);
    tick(mark.marks.finaleFromFrame, finaleColor, 2);
    tick(mark.marks.endFrame, endColor, 2);
    displayFillRect(timelineX(mark.frame), timelineY - 2, 2, timelineHeight + 4, positionColor.r,
                    positionColor.g, positionColor.b);
}

void drawStrip(const std::string& status, const std::string& second) {
    if (!displayBeginDraw()) return;
    displayFillRect(0, stripTop, designWidth, markStripHeight, stripBack.r, stripBack.g,
                    stripBack.b);
    drawTimeline();
    displaySetDrawMode(opaqueTextMode);
    displaySetFont(markFont);
    displaySetTextColor(255, 255, 255);
    displaySetBackColor(0, 0, 0);
    displayDrawText(textX, statusY, status);
    displayDrawText(textX, helpY, second);
    displayEndDraw();
    displayPresentBesideMovies();
}
} // namespace

std::string markStatusLine() {
    std::string line = std::string(i18nText("Frame")) + " " + std::to_string(mark.frame) + "  " +
                       timeText(mark.frame);
    line += marksHere();
    if (markChanged())
        line += std::string("  [") + i18nText("changed") + "]";
    else if (mark.saved)
        line += std::string("  [") + i18nText("saved") + "]";
    return line;
}

void markDrawStep() {
    std::string status = markStatusLine();
    std::string second = mark.note.empty() ? i18nText(helpLine) : mark.note;
    std::string shown = status + "\n" + second;
    if (shown == mark.stripShown) return;
    mark.stripShown = shown;
    drawStrip(status, second);
}
