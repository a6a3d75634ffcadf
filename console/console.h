#pragma once
#include <cstdint>

#include "platform/i18n.h"
#include "talk/talk_clock.h"

// The presenter console: the speaker's own window on another monitor, with the
// current and the next hold, the next hold's still, a strip of all holds, the
// time since the main movie started, the wall clock, the music level and the
// black screen. Only with --console (or `console` in show.conf).

// How the movie stands to the current hold: before the main movie, on an empty
// slot, running towards the hold, standing at it.
enum class ConsoleMotion : int32_t { waiting, idle, moving, held };

// What one drawing showed; the console is drawn again only when this changes,
// so a tick in which nothing changed costs one comparison.
struct ConsoleView {
    int32_t hold = -1; // activeHold
    ConsoleMotion motion = ConsoleMotion::waiting;
    int32_t black = 0;          // screenBlack
    int32_t quiet = 0;          // 1: musicLevelFactor below normal
    int32_t elapsedSeconds = 0; // since the main movie started; 0 before
    int32_t timeOfDay = 0;      // seconds since local midnight
    int32_t stillReady = 0;     // the next hold's still can be drawn
    int32_t currentReady = 0;   // the current hold's still can be drawn
    int32_t notesSize = 1;      // presenterConsole.notesSize
    TalkClockView clock;        // the talk's clock at the current hold
    int32_t pairingChanges = 0; // remotePairingShown.changes: a new PIN, the bound reached
    int32_t overview = -1;      // the overview's chosen hold; -1: the overview is closed
    int32_t overviewReady = 0;  // while it is open: how many holds' stills can be drawn
    bool operator==(const ConsoleView&) const = default;
};

// Main thread only. Set at start-up, lives to the end of the program.
struct PresenterConsole {
    int32_t wanted = 0;                          // 1: a monitor was named; the area below is set
    int32_t x = 0, y = 0, width = 0, height = 0; // that monitor, desktop pixels
    int32_t openTried = 0;      // 1 once consoleOpen was called (it is called once)
    int32_t stillsStarted = 0;  // 1 once stillsMake was called
    int32_t drawn = 0;          // 1 once a drawing was made; `shown` is valid
    ConsoleView shown;          // what the last drawing showed
    int32_t notesSize = 1;      // the notes' font: 0 small, 1 medium, 2 large; + and - change it
    int32_t overviewOpen = 0;   // 1: the overview of every hold is shown (console_overview.h)
    int32_t overviewChoice = 0; // the hold chosen in it
};
extern PresenterConsole presenterConsole;

// Start-up, before the launcher: remembers the monitor options.console names
// and loads the console's fonts. Without the option nothing happens.
void chooseConsoleMonitor();
// Opens the console once, when it is wanted: from the intro's first frame on
// (so that the intro starts as without it), else in the first tick.
void openConsoleWhenDue();
// Once per tick, last: opens when due, starts the stills once the main movie
// has started, and draws what changed since the last drawing.
void consoleStep();
// Before the finale and with the display: the stills stop, the window goes.
void closeConsole();
// Asks for a still of every hold (stills.h) once the talk's movie started;
// the console and the phone's page both show them. Later calls do nothing.
void makeHoldStills();
// Whole seconds since the main movie started; 0 before (the console's and the remotes' figure).
int32_t secondsSinceMainStart();

// Texts of the console, for its drawing and its tests: shown through i18nText.
constexpr const char* consoleHeldText = i18nMark("holding");
constexpr const char* consoleMovingText = i18nMark("running");
constexpr const char* consoleWaitingText = i18nMark("The movie starts shortly");
constexpr const char* consoleIdleText = i18nMark("no hold");
constexpr const char* consoleQuietText = i18nMark("Music quiet");
constexpr const char* consoleNormalText = i18nMark("Music normal");
constexpr const char* consoleBlackText = i18nMark("Screen black");
constexpr const char* consoleNoNextText = i18nMark("No further hold");
constexpr const char* consoleRemoteText = i18nMark("Remote control by phone");
constexpr const char* consolePausedText = i18nMark("Pause");
constexpr const char* consoleOnPlanText = i18nMark("on schedule");
constexpr const char* consoleBehindText = i18nMark("behind schedule");  // after the time
constexpr const char* consoleAheadText = i18nMark("ahead of schedule"); // after the time
// Milliseconds until the console has a step to take: 0 while it is asked for
// (its clocks run by the second and its stills come in the background), -1
// without one.
int consoleDueIn();
constexpr const char* consoleRemoteFullText = i18nMark("No more phones: every place is paired");
