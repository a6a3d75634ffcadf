#include "console/console.h"

#include <initializer_list>
#include <vector>

#include "console/console_draw.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/monitors.h"
#include "platform/stills.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/options.h"
#include "show/remote_pairing.h"
#include "show/screens.h"
#include "show/show_state.h"
#include "talk/talk.h"

PresenterConsole presenterConsole;

namespace {
constexpr float normalMusicLevel = 1.0f;

// With a hold at frame 100, frame 99 is moving and frame 100 or later is held.
ConsoleMotion motionNow() {
    if (show.mainStarted == 0) return ConsoleMotion::waiting;
    const HoldPoint& hold = holdSlot(show.activeHold);
    if (hold.active != 1) return ConsoleMotion::idle;
    return show.currentFrame >= hold.frame ? ConsoleMotion::held : ConsoleMotion::moving;
}

ConsoleView viewNow() {
    ConsoleView view;
    view.hold = show.activeHold;
    view.motion = motionNow();
    view.black = show.screenBlack != 0 ? 1 : 0;
    view.quiet = show.musicLevelFactor < normalMusicLevel ? 1 : 0;
    view.elapsedSeconds = secondsSinceMainStart();
    view.timeOfDay = clockTimeOfDay();
    view.stillReady = stillsReady(show.activeHold + 1) ? 1 : 0;
    view.currentReady = stillsReady(show.activeHold) ? 1 : 0;
    view.notesSize = presenterConsole.notesSize;
    int32_t hold = holdSlot(show.activeHold).active == 1 ? show.activeHold : -1;
    view.clock = talkClockView(talkClock, hold, clockNow());
    view.pairingChanges = remotePairingShown.changes;
    if (presenterConsole.overviewOpen == 0) return view;
    view.overview = presenterConsole.overviewChoice;
    for (int i = 0; i < holdSlotCount && holdSlot(i).active == 1; ++i)
        view.overviewReady += stillsReady(i) ? 1 : 0;
    return view;
}

// + and - (main row, keypad, or where a German keyboard has them) size the notes.
void notesSizeKeys() {
    constexpr int largest = 2;
    int& size = presenterConsole.notesSize;
    for (int code : {key::equals, key::rightBracket, key::keypadPlus})
        if (inputKeyReleased(code) && size < largest) ++size;
    for (int code : {key::minus, key::slash, key::keypadMinus})
        if (inputKeyReleased(code) && size > 0) --size;
}

} // namespace

int32_t secondsSinceMainStart() {
    if (show.mainStarted == 0) return 0;
    int32_t ms = clockSince(clockNow(), show.mainStartAt);
    return ms > 0 ? ms / 1000 : 0;
}

void chooseConsoleMonitor() {
    presenterConsole = PresenterConsole{};
    if (options.console.empty()) return;
    std::vector<Monitor> monitors = monitorList();
    int chosen = chooseMonitor(monitors, options.console);
    if (chosen < 0) return; // refused before start-up; a monitor gone since: no console
    const Monitor& m = monitors[chosen];
    presenterConsole.wanted = 1;
    presenterConsole.x = m.x;
    presenterConsole.y = m.y;
    presenterConsole.width = m.width;
    presenterConsole.height = m.height;
    loadConsoleFonts();
}

void openConsoleWhenDue() {
    if (presenterConsole.wanted == 0 || presenterConsole.openTried != 0) return;
    // Set before the call, so an open that fails is not tried again on every tick.
    presenterConsole.openTried = 1;
    consoleOpen(presenterConsole.x, presenterConsole.y, presenterConsole.width,
                presenterConsole.height);
}

void consoleStep() {
    openConsoleWhenDue();
    if (kBuild == Build::presenter || consoleActive()) makeHoldStills();
    if (!consoleActive()) return;
    notesSizeKeys();
    ConsoleView view = viewNow();
    if (presenterConsole.drawn != 0 && view == presenterConsole.shown) return;
    drawConsole(view);
    presenterConsole.shown = view;
    presenterConsole.drawn = 1;
}

// Still i is hold i's frame; an empty slot makes none. The presenter makes them
// with a console or without: its display shows them at Back (hold_still.h).
// The unattended kiosk makes them for a console or the phone's page only.
void makeHoldStills() {
    if (presenterConsole.stillsStarted != 0 || show.mainStarted == 0) return;
    presenterConsole.stillsStarted = 1;
    // Indexed by slot, with -1 left for empty ones, so numbers match the activeHold + 1 asked for
    // in viewNow.
    std::vector<int> frames(holdSlotCount, -1);
    for (int i = 0; i < holdSlotCount; ++i)
        if (holdSlot(i).active == 1) frames[i] = holdSlot(i).frame;
    stillsMake(show.lowQuality ? talk.movieLow : talk.movie, frames);
}

void closeConsole() {
    // openTried stays 1 afterwards, so a later consoleStep cannot reopen the window.
    if (presenterConsole.openTried == 0) return;
    stillsRelease();
    if (consoleActive()) consoleClose();
}

int consoleDueIn() {
    return options.console.empty() ? -1 : 0;
}
