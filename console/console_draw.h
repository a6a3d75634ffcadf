#pragma once
#include <string>
#include <vector>

#include "console/console.h"
#include "show/objects.h"

// The console's fonts, loaded once at start-up when a console is wanted.
void loadConsoleFonts();

// One drawing of the console as the view says, on its canvas (platform/console.h).
void drawConsole(const ConsoleView& view);
// The hold whose box in the strip holds that canvas point; -1: none.
int stripHoldAt(int x, int y);

// Lines of the drawing, for the tests too, in the user's language: "Hold 4: 4 Elemente ...",
// "Next hold 5: ...", "Since the movie started 02:15", "Time 16:42:07".
std::string holdLine(const char* lead, int hold);
std::string elapsedText(int seconds);   // "mm:ss", from an hour on "h:mm:ss"
std::string timeOfDayText(int seconds); // as the locale writes a time: "16:42:07"
std::string
planText(int behindSeconds); // "1:30 behind schedule", "0:45 ahead of schedule", "on schedule"
// Text split into lines at '\n', each wrapped at spaces to at most `chars`
// characters (a word longer than that is cut).
std::vector<std::string> wrappedLines(const std::string& text, int chars);
