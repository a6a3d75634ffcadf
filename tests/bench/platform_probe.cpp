// Drives the real platform's display, keyboard, movie player and sound mixer
// from commands on standard input, one per line, answering one line each.
// Used by the real-platform tests to check the facilities without the show.
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/process.h"
#include "platform/sound.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {
// Flushes after each answer: stdout into a pipe is block-buffered, so a caller waiting for the
// reply before sending its next command would otherwise hang.
void answer(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Takes the remainder of the line after leading blanks, so names and texts may contain spaces.
// Gives an empty string when nothing is left or an earlier number failed to parse.
std::string rest(std::istringstream& in) {
    std::string text;
    std::getline(in >> std::ws, text);
    return text;
}

// The hold controller's approach in small: resume until a query reports the
// frame or beyond, then pause; answers the frame the last query reported.
int runTo(int movie, int frame, int timeoutMs) {
    // Statuses -1 and 0 trigger a resume and leave the result alone. With frame 100, the statuses
    // 0, 98, 101 return 101; a result below the frame means the timeout ran out.
    int start = clockNow();
    int reported = 0;
    while (clockNow() - start < timeoutMs) {
        inputKeyboardRefresh();
        int status = movieQuery(movie);
        if (status == -1 || status == 0) {
            movieResume(movie);
            continue;
        }
        reported = status;
        if (reported >= frame) break;
    }
    // Reached on timeout too, so the movie gets its pause either way.
    moviePause(movie);
    return reported;
}

// Key releases seen within the time, as "code code ...".
std::string watchKeys(int timeoutMs) {
    std::string seen;
    int start = clockNow();
    while (clockNow() - start < timeoutMs) {
        inputKeyboardRefresh();
        // Codes found in one pass come out in ascending order, not in order of release. With no
        // release the answer is an empty line.
        for (int code = 0; code < 256; ++code)
            if (inputKeyReleased(code)) seen += std::to_string(code) + " ";
    }
    return seen;
}

bool command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    // A missing or malformed number ends up as 0, so a bare "play" addresses movie 0.
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    if (verb == "open") {
        in >> a >> b;
        // The chain stops at the first failure, so the window is opened only once the devices and
        // the movie player have started.
        bool ok = displayInit() && inputKeyboardInit() && inputMouseInit() && movieInit() &&
                  displayOpen(a, b, 32, "3D Velandor");
        answer(ok ? "ok" : "fail");
    } else if (verb == "font") {
        in >> a >> b;
        // The name comes last on the line because rest() consumes everything up to its end; b must
        // be read before it.
        answer(fontLoad(a, rest(in), b) ? "ok" : "fail");
    } else if (verb == "load") {
        in >> a;
        answer(movieLoad(a, rest(in)) ? "ok" : "fail");
    } else if (verb == "place") {
        in >> a >> b >> c >> d >> e;
        moviePlace(a, b, c, d, e);
        answer("ok");
    } else if (verb == "play" || verb == "pause" || verb == "resume" || verb == "stop" ||
               verb == "release") {
        in >> a;
        if (verb == "play") moviePlay(a);
        if (verb == "pause") moviePause(a);
        if (verb == "resume") movieResume(a);
        if (verb == "stop") movieStop(a);
        if (verb == "release") movieRelease(a);
        // Says only that the call was made; these calls report no result here.
        answer("ok");
    } else if (verb == "move") {
        in >> a >> b;
        movieMoveTo(a, b);
        answer("ok");
    } else if (verb == "query") {
        in >> a;
        answer(std::to_string(movieQuery(a)));
    } else if (verb == "runto") {
        in >> a >> b >> c;
        answer(std::to_string(runTo(a, b, c)));
    } else if (verb == "keys") {
        in >> a;
        answer(watchKeys(a));
    } else if (verb == "text") {
        in >> a >> b;
        // Drawing, and the matching end, happen only after a successful begin. The text uses font
        // 0.
        bool ok = displayBeginDraw();
        if (ok) {
            displaySetDrawMode(0);
            displaySetFont(0);
            displaySetTextColor(255, 255, 255);
            displaySetBackColor(0, 0, 0);
            displayDrawText(a, b, rest(in));
            displayEndDraw();
        }
        answer(ok ? "ok" : "fail");
    } else if (verb == "cleartext") {
        displayClearText();
        answer("ok");
    } else if (verb == "present") {
        displayPresent();
        answer("ok");
    } else if (verb == "sinit") {
        answer(soundInit() ? "ok" : "fail");
    } else if (verb == "sload") {
        in >> a;
        // Passes on the number soundLoad returns, not "ok" or "fail".
        answer(std::to_string(soundLoad(a, rest(in))));
    } else if (verb == "svol") {
        in >> a >> b;
        soundSetVolume(a, b);
        answer("ok");
    } else if (verb == "splay") {
        in >> a >> b;
        soundPlay(a, b != 0);
        answer("ok");
    } else if (verb == "sstop") {
        in >> a;
        soundStop(a);
        answer("ok");
    } else if (verb == "splaying") {
        in >> a;
        answer(soundPlaying(a) ? "1" : "0");
    } else if (verb == "exit") {
        // Ends the loop in main without an answer, unlike the other verbs.
        return false;
    } else {
        // A blank line lands here too, keeping one answer per line.
        answer("unknown");
    }
    return true;
}
} // namespace

int main() {
    processStart();
    std::string line;
    while (std::getline(std::cin, line))
        if (!command(line)) break;
    // Both "exit" and the end of input lead here, so closing the pipe also ends the program.
    processExit(0);
}
