/*
 * Paints one console view as text, filled boxes, a still and a QR code at fixed canvas positions.
 * A drawing is rebuilt from the view, the hold table and the pairing data, top to bottom between
 * one begin and one end call; only the QR modules are remembered from one drawing to the next.
 * Within each part the boxes are filled before their text, since later output covers earlier. The
 * fonts have to be loaded before the first drawing.
 */
#include "console/console_draw.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/fonts.h"
#include "platform/qrcode.h"
#include "show/hold_table.h"
#include "show/remote_pairing.h"
#include "show/rgb.h"

namespace {
constexpr const char* consoleFace = "Arial";
constexpr int largePoints = 44; // readable from a lectern at a 1280 x 720 canvas
constexpr int mediumPoints = 32;
constexpr int smallPoints = 22;

// These positions depend on each other: the still ends at x 660 and y 660, the column runs from
// 700 to 1260, which leaves the margin on a 1280 canvas, and the strip starts at 672. Moving one
// part means checking its neighbours.
constexpr int margin = 20;
constexpr int currentY = 16;
constexpr int motionY = 76;
constexpr int nextY = 126;
constexpr int stillX = margin, stillY = 180, stillWidth = 640, stillHeight = 480;
constexpr int labelInStillY = stillY + 220;
constexpr int columnX = 700, columnWidth = 560;
constexpr int elapsedY = 190, clockY = 250, musicY = 310, blackY = 370;
constexpr int blackBoxHeight = 48;
constexpr int remoteY = 440, qrSide = 220, qrQuietModules = 4; // the phone's pairing
constexpr int stripY = 672, stripHeight = 40, stripGap = 2, stripTextInset = 4;

constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb movingColour{240, 200, 0};
constexpr Rgb heldColour{80, 220, 80};
constexpr Rgb dimColour{170, 170, 170};
constexpr Rgb stillBackColour{40, 40, 40};
constexpr Rgb blackBoxColour{170, 0, 0};
constexpr Rgb markColour{240, 200, 0}; // the current hold in the strip
constexpr Rgb stripColour{60, 60, 60};

void text(int x, int y, int font, Rgb c, const std::string& t) {
    consoleDrawText(x, y, font, c.r, c.g, c.b, t);
}

void fill(int x, int y, int w, int h, Rgb c) {
    consoleFillRect(x, y, w, h, c.r, c.g, c.b);
}

void drawMotion(ConsoleMotion motion) {
    switch (motion) {
    case ConsoleMotion::held:
        text(margin, motionY, consoleMediumFont, heldColour, consoleHeldText);
        return;
    case ConsoleMotion::moving:
        text(margin, motionY, consoleMediumFont, movingColour, consoleMovingText);
        return;
    case ConsoleMotion::idle:
        text(margin, motionY, consoleMediumFont, dimColour, consoleIdleText);
        return;
    default:
        text(margin, motionY, consoleMediumFont, dimColour, consoleWaitingText);
    }
}

// The next hold: its line and its still, or its label alone while the still is not ready.
void drawNext(const ConsoleView& view) {
    // The same index viewNow asks about for stillReady; both have to change together, or the flag
    // would speak of another hold's still.
    int next = view.hold + 1;
    if (holdSlot(next).active != 1) {
        text(margin, nextY, consoleMediumFont, dimColour, consoleNoNextText);
        return;
    }
    text(margin, nextY, consoleMediumFont, white, holdLine("Nächster Halt", next));
    fill(stillX, stillY, stillWidth, stillHeight, stillBackColour);
    if (view.stillReady != 0)
        consoleDrawStill(next, stillX, stillY, stillWidth, stillHeight);
    else
        text(stillX + margin, labelInStillY, consoleMediumFont, white, holdSlot(next).label);
}

void drawColumn(const ConsoleView& view) {
    text(columnX, elapsedY, consoleMediumFont, white,
         "Seit Filmstart " + elapsedText(view.elapsedSeconds));
    text(columnX, clockY, consoleMediumFont, white, "Uhrzeit " + timeOfDayText(view.timeOfDay));
    text(columnX, musicY, consoleMediumFont, view.quiet ? movingColour : white,
         view.quiet ? consoleQuietText : consoleNormalText);
    if (view.black == 0) return;
    // The box starts 4 pixels above its text and ends at y 414, clear of the pairing block at 440.
    fill(columnX, blackY - stripTextInset, columnWidth, blackBoxHeight, blackBoxColour);
    text(columnX + stripTextInset, blackY, consoleMediumFont, white, consoleBlackText);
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
    // An empty PIN means there is no pairing to show: code, heading and address are all left out.
    if (remotePairingShown.pin.empty()) return;
    drawQrCode(columnX, remoteY);
    int textX = columnX + qrSide + margin;
    text(textX, remoteY, consoleSmallFont, dimColour, consoleRemoteText);
    text(textX, remoteY + 34, consoleLargeFont, white, "PIN " + remotePairingShown.pin);
    text(textX, remoteY + 100, consoleSmallFont, dimColour, remotePairingShown.url);
}

// Every registered hold as a numbered box; the current one marked.
void drawStrip(int current) {
    // Counting stops at the first empty slot, so a hold behind a gap gets no box, and each box
    // number equals its slot index. The return on 0 also protects the division below.
    int count = 0;
    while (count < holdSlotCount && holdSlot(count).active == 1)
        ++count;
    if (count == 0) return;
    // Rounded down, so the boxes never pass the right margin: 12 holds on a width of 1280 get 1240
    // / 12 = 103 pixels each, leaving 4 unused. The gap is taken off each box when it is filled.
    int boxWidth = (consoleWidth - 2 * margin) / count;
    for (int i = 0; i < count; ++i) {
        int x = margin + i * boxWidth;
        bool marked = i == current;
        fill(x, stripY, boxWidth - stripGap, stripHeight, marked ? markColour : stripColour);
        text(x + stripTextInset, stripY + stripTextInset, consoleSmallFont, marked ? black : white,
             std::to_string(i));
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

std::string timeOfDayText(int seconds) {
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60);
}

// When the begin call refuses, nothing is drawn and the end call is not made either.
void drawConsole(const ConsoleView& view) {
    if (!consoleBeginDraw()) return;
    text(margin, currentY, consoleLargeFont, white, holdLine("Halt", view.hold));
    drawMotion(view.motion);
    drawNext(view);
    drawColumn(view);
    drawRemotePairing();
    drawStrip(view.hold);
    consoleEndDraw();
}
