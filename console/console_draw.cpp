#include "console/console_draw.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/console_overview.h"
#include "platform/console.h"
#include "platform/fonts.h"
#include "platform/i18n.h"
#include "platform/qrcode.h"
#include "show/hold_table.h"
#include "show/remote_pairing.h"
#include "show/rgb.h"
#include "show/utf8_chars.h"
#include "talk/talk.h"

namespace {
constexpr const char* consoleFace = "Arial";
constexpr int largePoints = 44; // readable from a lectern at a 1280 x 720 canvas
constexpr int mediumPoints = 32;
constexpr int smallPoints = 22;

// The canvas read from two metres: the current hold's picture (what the room
// sees) and the next one's side by side under their lines, the talk's clock
// and the other figures in the column at the right, the notes below the
// pictures, the strip of every hold at the bottom.
constexpr int margin = 20;
constexpr int currentY = 12;
constexpr int nextY = 62;
constexpr int pictureY = 100, pictureWidth = 480, pictureHeight = 360;
constexpr int currentX = margin, nextX = currentX + pictureWidth + margin;
constexpr int stillX = nextX, stillY = pictureY; // the next hold's picture
constexpr int stillWidth = pictureWidth, stillHeight = pictureHeight;
constexpr int labelInStillY = stillY + 160;
constexpr int motionInset = 8, motionBoxHeight = 44; // the movie's state over the current picture
constexpr int columnX = nextX + pictureWidth + margin,
              columnWidth = consoleWidth - margin - columnX;
constexpr int countdownY = 96, planY = 152, pausedY = 182;
constexpr int elapsedY = 215, clockY = 245, musicY = 275, blackY = 305;
constexpr int blackBoxHeight = 30;
constexpr int remoteY = 345, qrY = 375, qrSide = 180, qrQuietModules = 4; // the phone's pairing
constexpr int pinY = 560, urlY = 602;
// The notes and the strip keep to the canvas' foot, so that a taller monitor
// (16:10, 4:3) gives the notes the rows it has more.
constexpr int notesY = pictureY + pictureHeight + 12, notesAboveFoot = 56;
constexpr int notesWidth = columnX - margin - currentX;
constexpr int stripAboveFoot = 48, stripHeight = 40, stripGap = 2, stripTextInset = 4;
constexpr int currentChars = 46, nextChars = 44; // lines shortened to these characters
// The notes' three sizes: font, points, line height in pixels.
constexpr int notesFonts[3] = {consoleSmallFont, consoleMediumFont, consoleLargeFont};
constexpr int notesPoints[3] = {smallPoints, mediumPoints, largePoints};
constexpr int smallAdvance = 11; // a small character's mean width in pixels, for shortening
constexpr int minStripChars = 4; // a strip label shorter than this is left out

constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb movingColour{240, 200, 0};
constexpr Rgb heldColour{80, 220, 80};
constexpr Rgb dimColour{170, 170, 170};
constexpr Rgb stillBackColour{40, 40, 40};
constexpr Rgb blackBoxColour{170, 0, 0};
constexpr Rgb markColour{240, 200, 0}; // the current hold in the strip
constexpr Rgb stripColour{60, 60, 60};
constexpr Rgb plentyColour{80, 220, 80};  // the countdown: more than five minutes left
constexpr Rgb closingColour{240, 200, 0}; // the last five minutes
constexpr Rgb lastOneColour{240, 60, 60}; // the last minute and over time
constexpr Rgb motionBoxColour{0, 0, 0};

int stripY() {
    return consoleCanvasHeight() - stripAboveFoot;
}

int notesBottom() {
    return consoleCanvasHeight() - notesAboveFoot;
}

void text(int x, int y, int font, Rgb c, const std::string& t) {
    consoleDrawText(x, y, font, c.r, c.g, c.b, t);
}

void fill(int x, int y, int w, int h, Rgb c) {
    consoleFillRect(x, y, w, h, c.r, c.g, c.b);
}

// The current hold's picture, what the room sees, with the movie's state over
// its corner: "running" while the movie runs towards the hold.
void drawCurrent(const ConsoleView& view) {
    fill(currentX, pictureY, pictureWidth, pictureHeight, stillBackColour);
    if (view.currentReady != 0 && view.motion != ConsoleMotion::waiting)
        consoleDrawStill(view.hold, currentX, pictureY, pictureWidth, pictureHeight);
    int x = currentX + motionInset, y = pictureY + motionInset;
    fill(currentX, pictureY, pictureWidth, motionBoxHeight, motionBoxColour);
    switch (view.motion) {
    case ConsoleMotion::held:
        text(x, y, consoleMediumFont, heldColour, i18nText(consoleHeldText));
        return;
    case ConsoleMotion::moving:
        text(x, y, consoleMediumFont, movingColour, i18nText(consoleMovingText));
        return;
    case ConsoleMotion::idle:
        text(x, y, consoleMediumFont, dimColour, i18nText(consoleIdleText));
        return;
    default:
        text(x, y, consoleMediumFont, dimColour, i18nText(consoleWaitingText));
    }
}

// The next hold: its line and its still, or its label alone while the still is not ready.
void drawNext(const ConsoleView& view) {
    int next = view.hold + 1;
    if (holdSlot(next).active != 1) {
        text(nextX, nextY, consoleMediumFont, dimColour, i18nText(consoleNoNextText));
        return;
    }
    text(nextX, nextY, consoleSmallFont, white,
         utf8Shortened(holdLine(i18nText("Next hold"), next), nextChars));
    fill(stillX, stillY, stillWidth, stillHeight, stillBackColour);
    if (view.stillReady != 0)
        consoleDrawStill(next, stillX, stillY, stillWidth, stillHeight);
    else
        text(stillX + margin, labelInStillY, consoleMediumFont, white,
             utf8Shortened(holdSlot(next).label, nextChars));
}

void drawColumn(const ConsoleView& view) {
    text(columnX, elapsedY, consoleSmallFont, white,
         std::string(i18nText("Since the movie started")) + " " + elapsedText(view.elapsedSeconds));
    text(columnX, clockY, consoleSmallFont, white,
         std::string(i18nText("Time")) + " " + timeOfDayText(view.timeOfDay));
    text(columnX, musicY, consoleSmallFont, view.quiet ? movingColour : white,
         i18nText(view.quiet ? consoleQuietText : consoleNormalText));
    if (view.black == 0) return;
    fill(columnX, blackY - stripTextInset, columnWidth, blackBoxHeight, blackBoxColour);
    text(columnX + stripTextInset, blackY, consoleSmallFont, white, i18nText(consoleBlackText));
}

// The page's address as a QR code, made once: the address never changes in a run.
struct RemoteCode {
    bool made = false;
    std::vector<uint8_t> modules;
    int size = 0;
};
RemoteCode remoteCode;

// Dark modules row by row, each run of them one rectangle, on a white square
// with the quiet zone the code's readers need.
void drawQrCode(int x, int y) {
    // The flag is set whatever the outcome, so the code is made at most once per run; a size of 0
    // then leaves the square out of every drawing.
    if (!remoteCode.made) {
        remoteCode.made = true;
        qrcodeMake(remotePairingShown.url, remoteCode.modules, remoteCode.size);
    }
    int n = remoteCode.size;
    if (n == 0) return;
    // Whole pixels per module keep the modules equally large, so the square may come out smaller
    // than qrSide. For 29 modules, 220 / (29 + 8) gives 5 pixels, a side of 185 and an origin of
    // 20. The largest QR code, 177 modules, still gets 1 pixel each.
    int module = qrSide / (n + 2 * qrQuietModules);
    int side = module * (n + 2 * qrQuietModules), origin = module * qrQuietModules;
    fill(x, y, side, side, white);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n;) {
            int end = col;
            // The test against n comes first, so a run stops at the row's end instead of going on
            // into the next row's modules.
            while (end < n && remoteCode.modules[size_t(row * n + end)] != 0)
                ++end;
            if (end > col)
                fill(x + origin + col * module, y + origin + row * module, (end - col) * module,
                     module, black);
            // `end` is a light module or the row's end, so it can be skipped; this also moves on
            // when no dark module was found. For dark, dark, light, dark the first pass fills
            // columns 0 and 1 and goes on at 3.
            col = end + 1;
        }
}

// Shown here and on the terminal only: the PIN pairs a phone for the whole run.
void drawRemotePairing() {
    if (remotePairingShown.pin.empty()) return;
    text(columnX, remoteY, consoleSmallFont, dimColour, i18nText(consoleRemoteText));
    drawQrCode(columnX, qrY);
    text(columnX, pinY, consoleMediumFont, white, "PIN " + remotePairingShown.pin);
    text(columnX, urlY, consoleSmallFont, dimColour, remotePairingShown.url);
    if (remotePairingShown.full != 0) // below the address, where nothing else stands
        text(columnX, urlY + 40, consoleSmallFont, white, i18nText(consoleRemoteFullText));
}

int registeredHolds() {
    int count = 0;
    while (count < holdSlotCount && holdSlot(count).active == 1)
        ++count;
    return count;
}

// Every registered hold as a numbered box; the current one marked.
void drawStrip(int current) {
    int count = registeredHolds();
    if (count == 0) return;
    int boxWidth = (consoleWidth - 2 * margin) / count;
    for (int i = 0; i < count; ++i) {
        int x = margin + i * boxWidth;
        bool marked = i == current;
        fill(x, stripY(), boxWidth - stripGap, stripHeight, marked ? markColour : stripColour);
        int chars = (boxWidth - 2 * stripTextInset) / smallAdvance;
        std::string number = std::to_string(i), label = holdSlot(i).label;
        int room = chars - int(number.size()) - 1;
        text(x + stripTextInset, stripY() + stripTextInset, consoleSmallFont,
             marked ? black : white,
             room >= minStripChars && !label.empty() ? number + " " + utf8Shortened(label, room)
                                                     : number);
    }
}

// The countdown in big digits, coloured by what is left; the plan below it.
void drawTalkClock(const TalkClockView& clock) {
    if (clock.hasRemaining != 0) {
        Rgb colour = clock.phase == TalkClockPhase::plenty    ? plentyColour
                     : clock.phase == TalkClockPhase::closing ? closingColour
                                                              : lastOneColour;
        text(columnX, countdownY, consoleLargeFont, colour,
             talkSecondsText(clock.remainingSeconds));
    }
    if (clock.hasBehind != 0)
        text(columnX, planY, consoleSmallFont, white, planText(clock.behindSeconds));
    if (clock.paused != 0 && (clock.hasRemaining != 0 || clock.hasBehind != 0))
        text(columnX, pausedY, consoleSmallFont, closingColour, i18nText(consolePausedText));
}

// The notes wrapped at spaces to the width of the two pictures, line by line as
// written, in the size chosen; what does not fit ends in an ellipsis.
void drawNotes(const std::string& notes, int size) {
    if (notes.empty()) return;
    int points = notesPoints[size], lineHeight = points * 5 / 4;
    std::vector<std::string> lines = wrappedLines(notes, notesWidth * 2 / points);
    int room = (notesBottom() - notesY) / lineHeight;
    for (int i = 0; i < int(lines.size()) && i < room; ++i) {
        bool cut = i == room - 1 && int(lines.size()) > room;
        text(currentX, notesY + i * lineHeight, notesFonts[size], white,
             cut ? lines[size_t(i)] + " …" : lines[size_t(i)]);
    }
}

std::string twoDigits(int value) {
    char buffer[8];
    // The remainder keeps the result within the buffer: 107 becomes "07".
    std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
    return buffer;
}
} // namespace

void loadConsoleFonts() {
    fontLoad(consoleLargeFont, consoleFace, largePoints);
    fontLoad(consoleMediumFont, consoleFace, mediumPoints);
    fontLoad(consoleSmallFont, consoleFace, smallPoints);
}

// A hold without a label gives just the lead and the number, with no colon left hanging.
std::string holdLine(const char* lead, int hold) {
    std::string line = std::string(lead) + " " + std::to_string(hold);
    const std::string& label = holdSlot(hold).label;
    return label.empty() ? line : line + ": " + label;
}

// Minutes are taken modulo 60 because the hours are split off: 8130 seconds give 2 hours, 135 % 60
// = 15 minutes and 30 seconds, "2:15:30".
std::string elapsedText(int seconds) {
    int hours = seconds / 3600, minutes = seconds / 60 % 60;
    std::string rest = twoDigits(minutes) + ":" + twoDigits(seconds % 60);
    return hours > 0 ? std::to_string(hours) + ":" + rest : rest;
}

std::string planText(int behindSeconds) {
    if (behindSeconds == 0) return i18nText(consoleOnPlanText);
    int seconds = behindSeconds < 0 ? -behindSeconds : behindSeconds;
    return talkSecondsText(seconds) + " " +
           (behindSeconds > 0 ? i18nText(consoleBehindText) : i18nText(consoleAheadText));
}

std::vector<std::string> wrappedLines(const std::string& text, int chars) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string rest = text.substr(from, end - from);
        while (int(utf8Characters(rest)) > chars) {
            size_t cut = utf8ByteAt(rest, chars), space = rest.rfind(' ', cut);
            size_t at = space != std::string::npos && space > 0 ? space : cut;
            lines.push_back(rest.substr(0, at));
            rest = rest.substr(at == space ? at + 1 : at);
        }
        lines.push_back(rest);
        from = end + 1;
    }
    return lines;
}

std::string timeOfDayText(int seconds) {
    return i18nTimeOfDay(seconds);
}

void drawConsole(const ConsoleView& view) {
    if (!consoleBeginDraw()) return;
    if (view.overview >= 0) {
        drawOverview(view.overview);
        consoleEndDraw();
        return;
    }
    text(margin, currentY, consoleLargeFont, white,
         utf8Shortened(holdLine(i18nText("Hold"), view.hold), currentChars));
    drawCurrent(view);
    drawNext(view);
    drawColumn(view);
    drawRemotePairing();
    drawStrip(view.hold);
    drawTalkClock(view.clock);
    drawNotes(talkHoldNotes(view.hold), view.notesSize);
    consoleEndDraw();
}

int stripHoldAt(int x, int y) {
    int count = registeredHolds();
    if (count == 0 || y < stripY() || y >= stripY() + stripHeight || x < margin) return -1;
    int hold = (x - margin) / ((consoleWidth - 2 * margin) / count);
    return hold < count ? hold : -1;
}
