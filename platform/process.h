#pragma once
#include <string>

// The process. Main thread only, unless a line says otherwise.
// First of all, before any library can start a thread: malloc's limits,
// which the first threads' allocations would otherwise fix for good.
void processSetUpMemory();
void processStart(); // sets up the non-device facilities (windows, files, threads, images, fonts)
[[noreturn]] void processExit(int code); // releases every platform object and ends the process

// Stop requests from outside: a service manager's stop (SIGTERM), Ctrl-C
// (SIGINT), a closed terminal (SIGHUP), taken over by processStart. The first
// one only raises a flag and wakes the waits of the windows and the clock; a
// second one, while the program is ending, ends it at once.
bool processStopRequested(); // any thread; cheap enough for every tick
int processStopExitCode();   // 0 for SIGTERM (a clean stop) and without a request; 128 + n else
// The X server went away (it died, or a display manager restarted it): from
// then on a stop is requested, its exit code is 1, and processExit releases
// nothing (every X object went with the server; a library's thread may stand
// parked in Xlib). `end` ends the program without the display and never
// returns; it runs once, from the main thread unless that one is held up for
// more than a second. Without one, the loss ends the process with processExit.
void processOnDisplayLost(void (*end)());
bool processDisplayGone(); // any thread
// The end given to processOnDisplayLost, run once; a second caller (another
// thread) waits for the first to end the process. After a display loss only.
[[noreturn]] void processEndDisplayLost();
// From now on the process is not dumpable: a secret (a password) is in memory
// and must not reach a core file or another user's debugger. Never undone.
void processKeepSecret();
// The environment variable `name` into `value`; false when it is not set. Any thread.
bool processEnvironment(const std::string& name, std::string& value);
// Standard error is a terminal: a person watches it, so progress may be drawn there.
bool processErrorIsTerminal();
