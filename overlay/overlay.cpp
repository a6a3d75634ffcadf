#include "overlay/overlay.h"

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "show/objects.h"
#include "show/show_state.h"

FrameRateCounter frameRateCounter;

namespace {
constexpr int rateWindowMs = 1000;
constexpr int opaqueTextMode = 0;
constexpr int lineX = 10;
constexpr int lineCapacity = 96;

// One reused buffer: a drawn tick allocates nothing.
std::string line;

void drawLine(int y, const char* label, const char* value) {
    line.reserve(lineCapacity);
    line.assign(label);
    line.append(value);
    displayDrawText(show.pictureX + lineX, show.pictureY + y, line); // on the picture
}

void drawNumberLine(int y, const char* label, int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    drawLine(y, label, digits);
}
} // namespace

void drawOverlay() {
    if (show.overlayVisible != 1) return;
    if (!displayBeginDraw()) return;
    displaySetDrawMode(opaqueTextMode);
    displaySetFont(overlayFont);
    displaySetTextColor(255, 255, 255);
    displaySetBackColor(0, 0, 0);
    drawNumberLine(10, "FPS: ", countFrame());
    drawNumberLine(25, "Current Frame: ", show.currentFrame);
    drawNumberLine(50, "Haltepunkt: ", show.targetHold);
    drawLine(65, "Movie Status: ", show.movieStatusText.c_str());
    displayEndDraw();
}

// The very first call closes a window at once, wherever the clock stands, so
// the line shows 1 for the first second; later windows are closed by a signed
// 32-bit difference, so a wrapping clock still publishes. The count is not
// scaled to the window's real length.
int countFrame() {
    frameRateCounter.frameCount++;
    int32_t now = clockNow();
    bool first = frameRateCounter.windowOpened == 0;
    if (first || clockSince(now, frameRateCounter.windowStart) >= rateWindowMs) {
        frameRateCounter.windowOpened = 1;
        frameRateCounter.lastRate = frameRateCounter.frameCount;
        frameRateCounter.frameCount = 0;
        frameRateCounter.windowStart = now;
    }
    return frameRateCounter.lastRate;
}

void toggleOverlay() {
    show.overlayVisible = show.overlayVisible == 0 ? 1 : 0;
    if (show.overlayVisible == 0) displayClearText();
}

int overlayDueIn() {
    return show.overlayVisible == 1 ? 0 : -1;
}
