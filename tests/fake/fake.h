#pragma once
// Test control of the fake platform. The fake implements the platform/*.h
// headers in memory: a clock the test sets, a simulated movie player, a sound
// mixer, keyboard, display, windows, files and threads that record every call.
// Tests call fake::reset() first; it also empties the call log.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/mail.h"
#include "platform/monitors.h"
#include "platform/remote.h"
#include "platform/windows.h"

namespace fake {

// ---- Everything ----------------------------------------------------------
void reset(); // a fresh machine: clock 0, no objects, no failures, empty log

// ---- Call log ------------------------------------------------------------
// One ordered log of the calls made on the fake, one string per call: the
// call's name and its arguments separated by single spaces, texts verbatim,
// e.g. "movieLoad 0 Cinematics.avi", "soundSetVolume 100 3", "movieQuery 0 = -1".
// Not logged: clockNow, inputKeyReleased (see releasesReported), loopTickBegan (see
// loopTicksBegun in platform/loop.h), the pure queries
// displayActive, displayAreaSize, movieDisplaySize, monitorList, monitorsChanged, soundExists,
// soundPlaying, windowExists, windowControlText, windowControlValue, fileExists, and the TOML
// reader (a pure function, the real one).
const std::vector<std::string>& log();
void clearLog();
// The entries whose text starts with prefix, in order.
std::vector<std::string> logStartingWith(const std::string& prefix);
// The entries starting with any of the prefixes, in order (e.g. {"movie", "display"}).
std::vector<std::string> logStartingWithAny(const std::vector<std::string>& prefixes);
// Index of the first entry equal to entry, or -1.
int logIndexOf(const std::string& entry);

// ---- Clock ----------------------------------------------------------------
void setClock(int ms);
void advanceClock(int ms);
int clock();
void setTimeOfDay(int seconds); // what clockTimeOfDay answers; 0 at first
void setUtcText(
    const std::string& text); // what clockUtcText answers; "2000-01-01 00:00:00 UTC" at first
// Added to the clock at every keyboard examination (inputKeyboardRefresh), so that
// loops that never wait still see time pass. 0 (the default) switches it off.
void setAutoAdvance(int msPerExamination);

// ---- Failure switches -----------------------------------------------------
struct Failures {
    bool displayInit = false;
    bool displayOpen = false;
    bool displayBeginDraw = false;
    bool inputKeyboardInit = false;
    bool inputMouseInit = false;
    bool movieInit = false;
    bool sprite3dInit = false;
    bool soundInit = false;
    bool fontLoad = false;
    std::set<std::string> loads;   // movie and sound paths whose load fails
    std::set<int> spriteCreate;    // sprite numbers whose creation fails
    std::set<std::string> copies;  // fileCopy from these paths fails
    std::set<std::string> deletes; // fileDelete of these paths fails
    std::set<std::string>
        replaces;              // fileReplaceText of these paths fails ("Read-only file system")
    std::set<int> windowOpens; // windowOpen of these window numbers fails
};
Failures& failures();

// ---- Movie player -----------------------------------------------------------
// Every path loads (unless in failures().loads) with the default form: 25 frames
// per second, 4000 frames. A playing movie shows frame
// startFrame + floor((clock - startClock) * framesPerSecond / 1000).
// movieProbe answers with the same form and a picture of 1024 x 768 pixels.
void setMovieForm(const std::string& path, double framesPerSecond, int frameCount);
// What movieDisplaySize answers for a movie loaded from path (not logged); 1024 x 768 otherwise.
void setMovieShape(const std::string& path, int width, int height);

enum class MovieMode { stopped, playing, paused };
struct MovieRecord {
    bool exists = false;
    std::string path;
    double framesPerSecond = 25;
    int frameCount = 4000;
    MovieMode mode = MovieMode::stopped;
    bool movedWhilePaused = false; // queries report 0 until resumed or played
    int anchorFrame = 0;           // frame at anchorClock (playing) or position (else)
    int anchorClock = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int volume = 100, balance = 0;
    int playCount = 0;
    int loopFrom = -1, loopTo = -1; // movieLoop's stretch; -1: none
    bool stalled = false;           // stallMovie: the picture stands although the movie plays
    bool releaseHangs = false;      // hangMovieRelease: movieRelease never returns
    // The still over the picture (movieShowStill), -1: none. Shown and hidden
    // are logged as "movieShowStill <n> <still>" and "movieHideStill <n>"; a
    // still not ready shows nothing and is not logged, nor is movieStandsOn.
    int stillShown = -1;
};
const MovieRecord& movie(int number); // a record with exists false when none
int movieFrameNow(int number); // the frame shown now (position when not playing), 0 when none
// Called at the start of every movieQuery, before the answer is worked out,
// with the movie's number; lets a test move the clock between two queries.
void onMovieQuery(std::function<void(int)> hook);
// Put a loaded movie into a state directly, as if it had been played there.
void setMoviePlaying(int number, int frame);
void setMoviePaused(int number, int frame);
// The player stops showing new frames while it still counts as playing (a hung
// decoder): queries report the frame it stood on. Loading the number again ends it.
void stallMovie(int number);
// The player's threads hang for good: movieRelease of that number never
// returns (it is logged as "movieRelease <n> never returns" and throws
// MainThreadHung); movieAbandon lets it go at once. Loading the number again
// makes a player that releases as usual.
void hangMovieRelease(int number);
// Thrown by a call that would never return; show code never sees it.
struct MainThreadHung {};

// ---- Movie scan ----------------------------------------------------------------
// movieScanOpen finds only the movies of setScanMovie ("missing" for any other
// path) and is logged as "movieScanOpen <path>", movieScanClose as
// "movieScanClose"; the pictures are not logged. A movie is made of stretches,
// each a run of pictures drawn on a plain gray ground. Pictures are numbered
// from frame 0 on, frameStep frames apart, at frame / framesPerSecond seconds;
// the movie's frame count is the frame after its last picture, its duration
// that frame's time; progress is the share of pictures given out.
struct ScanStretch {
    int pictures = 1; // pictures in this stretch
    int level = 0;    // the ground's gray level, 0-255
    // Every pixel of every picture lies up to this many levels off the ground
    // (a fixed pattern of noise, another in each picture).
    int noise = 0;
    bool moving = false; // a white bar moves across: each picture differs from the one before
    int markPixels = 0;  // this many pixels of the top row are white: a small change of a slide
    int frameStep = 1;   // frames from each picture to the next (a long-lasting picture: more)
    int lineLevel = -1;  // a block of 32 x 8 pixels (a line of text) at this level; -1: none
    // The bar stands, and moves one pixel on every this many pictures: a slow
    // pan. 0: no such bar.
    int panPictures = 0;
    // Damaged: its pictures cannot be decoded; the next picture tells of the
    // damage, and a damaged last stretch ends the reading short.
    bool damaged = false;
};
// A file added without a scan movie of its own reads as one blank stretch
// of its movie form (setMovieForm: 4000 frames at 25 by default); one whose
// load fails (failures().loads) or that is missing cannot be opened.
void setScanMovie(const std::string& path, double framesPerSecond,
                  const std::vector<ScanStretch>& stretches);
int scanPicturesTaken(); // movieScanNext calls that gave a picture since reset

// ---- Service manager and loop pace --------------------------------------------
// serviceReady, serviceStatus and serviceAlive are logged ("serviceStatus Halt 1: x"),
// every call; serviceWatchdogOn answers setServiceWatchdog (false after reset); loopWait is logged
// with its argument and moves the clock on by it, rounded up to whole milliseconds.

void setServiceWatchdog(bool on);

// ---- Sound mixer -------------------------------------------------------------
// Handles chosen by the facility (load with number -1) count up from 100.
struct SoundRecord {
    bool exists = false;
    std::string path;
    int volume = 100;
    bool playing = false;
    bool loop = false;
    int playCount = 0;
    int stopCount = 0;
    int volumeCalls = 0;
};
// soundProbe answers 60 seconds for a path that loads; soundDeviceNames the
// devices "Fake Speakers" and "Fake Headphones". The movie player lists
// "fake/speakers (Fake Speakers)" and "fake/hdmi (Fake HDMI)": one device both
// know, and one each that only one of them knows.
const SoundRecord& sound(int number);     // a record with exists false when none
int soundByPath(const std::string& path); // handle of the loaded path, 0 when none
std::vector<int> soundsPlaying();         // handles, ascending

// ---- Keyboard and mouse -------------------------------------------------------
// The physical keys. inputKeyboardRefresh copies their state into the examined state;
// inputKeyReleased(code) then reports true once per press when the examined state is
// up and an earlier inputKeyReleased(code) saw it down (a release stays pending until
// the key is tested again).
void keyDown(int code);
void keyUp(int code);
// A script of physical changes, one entry applied at each examination, in
// order, before the examined state is taken.
struct KeyChange {
    std::vector<int> down;
    std::vector<int> up;
};
void scriptExamination(const KeyChange& change);
void scriptIdleExaminations(int count); // entries that change nothing
// Held in the next scripted examination and let go in the one after.
void tapKeys(const std::vector<int>& codes);
// Pressed and released between two examinations, as the real keyboard's events
// show it: the next examination counts it as a release, unless inputKeyboardDiscard
// comes first.
void tapUnseen(int code);
void setKeyboardFocus(bool focused);        // no focus: every key test is false
int keyboardExaminations();                 // inputKeyboardRefresh calls since reset
const std::vector<int>& releasesReported(); // codes inputKeyReleased answered true for, in order
// Called at every examination after the script is applied, with the
// examination's number (1 for the first). May throw to stop a loop under test.
void onExamination(std::function<void(int)> hook);
// inputKeyboardRefresh throws LoopLimit once more than this many examinations were made.
struct LoopLimit {
    int examinations;
};
void setExaminationLimit(int examinations); // 0: no limit (default)

// ---- Display ---------------------------------------------------------------
struct DisplayRecord {
    bool initialised = false;
    bool active = false;
    int width = 0, height = 0, bitsPerPixel = 0;
    std::string title;
    int presents = 0;
    bool drawing = false;
    std::vector<std::string> lastTexts; // texts of the last finished drawing, "x y text"
    std::vector<std::string> lastFills; // its filled rectangles, "x y width height r g b"
    int clearTextCalls = 0;
    bool black = false;                                      // displaySetBlack
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0; // displaySetArea, displayMoveArea
};
const DisplayRecord& display();
// The first screen's size, which an open display covers where no area was set
// (displayAreaSize, not logged, answers it); 1024 x 768 at first.
// displaySetSize is logged ("displaySetSize 1365 768") and changes width and height.
void setScreenSize(int width, int height);

// ---- Monitors ----------------------------------------------------------------
// What monitorList answers; none at first. Each call counts as a change:
// the next monitorsChanged answers true (once).
void setMonitors(const std::vector<Monitor>& monitors);
int monitorReads(); // monitorList calls since reset (not logged)

// ---- Presenter console and stills ----------------------------------------------
// consoleOpen and consoleClose are logged ("consoleOpen 1024 0 1280 720"), the
// drawing calls are not: the last finished drawing is kept instead. stillsMake
// is logged as "stillsMake <path> <frames, space-separated>", stillsRelease too.
struct ConsoleRecord {
    bool active = false;
    int x = 0, y = 0, width = 0, height = 0;
    int drawings = 0;                    // finished drawings since it opened
    std::vector<std::string> lastTexts;  // "x y font text" of the last drawing, in order
    std::vector<std::string> lastStyled; // the same as "font r g b text"
    std::vector<std::string> lastStills; // "still x y width height", ready stills only
    std::vector<std::string> lastFills;  // "x y width height r g b"
};
const ConsoleRecord& console();
void failConsoleOpen(bool fail);
void setStillReady(int still, bool ready); // none is ready at first
std::vector<int> stillFrames();            // the frames stillsMake was given, [] before
void clickConsole(int x, int y);           // a left click let go there, in canvas pixels

// ---- Fonts -----------------------------------------------------------------
bool fontLoaded(int font);

// ---- Windows and message boxes ----------------------------------------------
struct MessageBoxRecord {
    std::string title;
    std::string text;
    MessageIcon icon;
};
const std::vector<MessageBoxRecord>& messageBoxes();
// Events returned by windowWaitEvent in order; with none queued it advances the
// clock by its time-out (not after a stop request) and returns kind none.
void queueWindowEvent(const WindowEvent& event);
bool windowOpenNow(int window);
std::string controlTextOf(int control);
int controlValueOf(int control);

// ---- Files -------------------------------------------------------------------
// An in-memory file system. Paths are compared as given after fileNativePath.
void addFile(const std::string& path, const std::string& content = "");
bool fileExistsNow(const std::string& path);
void lockFile(const std::string& path, bool locked); // locked: fileOpenRead fails
void addNotPlainFile(const std::string& path);       // a pipe or folder: fileKind says notPlain
// fileProgramDataDir's answer: where the program's own effects are.
constexpr const char* programDataDir = "/usr/share/velandor";
void setTempDir(const std::string& dir); // default "/tmp/fake/"
// What fileUserConfigDir and fileUserDataDir answer; by default
// "/home/fake/.config" and "/home/fake/.local/share".
void setUserDirs(const std::string& config, const std::string& data);
// The permission bits of a file of addFile (0600 at first); fileReadableByOthers
// answers whether group or others may read it.
void setFileMode(const std::string& path, int mode);

// ---- Threads -----------------------------------------------------------------
// By default a started procedure runs to its end inside threadStart. With
// holdThreads(true) it is kept and counts as running until finishThreads().
void holdThreads(bool hold);
void finishThreads(); // threadWaitEnd runs a held thread to its end the same way
int threadsStarted();

// ---- System sound, process ------------------------------------------------------
const std::vector<std::string>& systemSoundsPlayed();
// processExit records its code and throws this; show code never sees it.
struct ProcessExit {
    int code;
};
bool processStarted();
// A stop request from outside, as a signal makes it: from now on
// processStopRequested is true and processStopExitCode answers exitCode.
void requestStop(int exitCode);
// The X server goes away: processDisplayGone is true from now on, and a stop is
// requested with exit code 1 (unless one was already).
void loseDisplay();
bool secretKept();                    // processKeepSecret was called
void setErrorTerminal(bool terminal); // what processErrorIsTerminal answers; false at first
// What processEnvironment answers for name; only DISPLAY (":0") is set at first.
void setEnvironment(const std::string& name, const std::string& value);

// ---- Window scripts (launcher, feedback window) -------------------------------
// Called at the start of every windowWaitEvent with its number (1 for the
// first since reset), before an event is taken from the queue: the hook may
// queue events, change control texts and values, finish threads, move the clock.
void onWindowWait(std::function<void(int)> hook);
int windowWaits(); // windowWaitEvent calls since reset
// Called after a message box was recorded, with the number of boxes so far.
void onMessageBox(std::function<void(int)> hook);
// What windowChooseFolder gives ("" at reset: cancelled); logged as
// "windowChooseFolder <title> / <start>".
void setChosenFolder(const std::string& folder);
// What the user did to a control: typed into an editor, ticked a check box.
// Not logged.
void setControlText(int control, const std::string& text);
void setControlValue(int control, int value);

// ---- Mail and appended files -------------------------------------------------
// mailSend records every message and answers with mailAccepts (default true);
// a refused message's problem is mailRefusal.
const std::vector<MailMessage>& mailsSent();
void setMailAccepts(bool accepts);
constexpr const char* mailRefusal = "RCPT failed: 550";
// fileAppendWhole appends to an in-memory text per path, apart from the
// files of addFile; logged as "fileAppendWhole <path>". failAppend(true)
// makes every append fail, with fileLastProblem "Read-only file system".
std::string appendedText(const std::string& path);
std::vector<std::string> appendedPaths();
void failAppend(bool fail);
// fileReplaceText writes into the files of addFile; logged as "fileReplaceText <path>".

// ---- Remote controls (phone page, OSC desk) ------------------------------------
// remoteStart and oscStart succeed unless failRemoteStart(true); remoteStart
// gives the PIN asked for or fakeRemotePin, one URL, fakeRemoteUrl, and
// fakeRemotePinFile when the PIN is to be kept in a file; remoteListenGiven is
// what it was asked. remotePairingChange stands for the listener replacing
// the PIN or reaching its bound of devices. A command sent here
// is taken by the next remoteTake (or oscTake), in order. Logged:
// "remoteStart <port>", "oscStart <port>"; the published states are kept,
// and the holds given to remotePublishPicture in order, the next hold's and
// the current hold's apart (a still not ready is logged as
// "remotePublishPicture of a still not ready").
constexpr const char* fakeRemotePin = "4242424242";
constexpr const char* fakeRemotePinFile = "/run/user/1000/velandor-remote-pin";
const RemoteListen& remoteListenGiven();
void remotePairingChange(const std::string& pin, bool full);
constexpr const char* fakeRemoteUrl = "http://192.0.2.7:8780/";
void failRemoteStart(bool fail);
void remoteSend(const RemoteCommand& command);
void oscSend(const RemoteCommand& command);
const std::vector<RemoteStatus>& remotePublished();
const std::vector<RemoteStatus>& oscPublished();
const std::vector<int32_t>& remotePictures();        // the next hold's
const std::vector<int32_t>& remoteCurrentPictures(); // the current hold's

// ---- Language (platform/i18n.h) -------------------------------------------------
// The texts come from the build tree's catalogs through gettext, as in the
// programs. English (the texts as written) at first and after reset, as on a
// machine without a locale; "de" for German. i18nStart only
// records its folder; i18nTimeOfDay writes "16:42:07" in German and, as en_US
// does, "04:42:07 PM" in English.
void setLanguage(const std::string& language);
const std::string& catalogFolderGiven(); // what i18nStart was given; "" before it

} // namespace fake
