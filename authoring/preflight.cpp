#include "authoring/preflight.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "authoring/progress_bar.h"
#include "platform/files.h"
#include "platform/movie.h"
#include "platform/movie_scan.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "show/objects.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "talk/talk_file.h"

namespace {

struct Preflight {
    std::vector<std::string> problems;
};

void report(const std::string& line) {
    std::printf("%s\n", line.c_str());
}

// What stands in the way of reading a media file, in words; "" for a plain
// readable file. A pipe is never opened: its reader would wait for a writer.
std::string notReadable(const std::string& path) {
    switch (fileKind(path)) {
    case FileKind::plain:
        return "";
    case FileKind::missing:
        return "missing";
    case FileKind::notPlain:
        return "not a regular file";
    case FileKind::unreadable:
        break;
    }
    std::string cause = fileUnreadableCause(path);
    std::string why = "unreadable";
    if (!cause.empty()) why.append(" (").append(cause).append(")");
    return why;
}

bool checkPresent(Preflight& p, const std::string& path) {
    std::string why = notReadable(path);
    if (why.empty()) return true;
    std::string tag = why == "missing" ? "missing  " : "bad      ";
    report(tag + path + (why == "missing" ? "" : ": " + why));
    p.problems.push_back(path + ": " + why);
    return false;
}

void checkSound(Preflight& p, const std::string& path) {
    if (!checkPresent(p, path)) return;
    double seconds = 0;
    if (!soundProbe(path, seconds)) {
        report("damaged  " + path + ": not a playable WAV or Ogg Vorbis sound");
        p.problems.push_back(path + ": not playable");
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, ": sound, %.1f s", seconds);
    report("found    " + path + line);
}

// The frames the main movie must have: every hold and the end of the show.
int framesNeeded() {
    int last = talk.endFrame + 1;
    for (const TalkHold& hold : talk.holds)
        last = std::max(last, hold.frame);
    return last + 1;
}

void checkReach(Preflight& p, const std::string& path, const MovieFacts& facts) {
    int needed = framesNeeded();
    std::string counts =
        std::to_string(facts.frameCount) + " frames, " + std::to_string(needed) + " needed";
    if (facts.frameCount >= needed) {
        report("reaches  " + path + ": every hold and the end of the show (" + counts + ")");
        return;
    }
    report("short    " + path + ": ends before the last hold or the end of the show (" + counts +
           ")");
    p.problems.push_back(path + ": too short (" + counts + ")");
    std::string fault = talk.source.empty() ? "" : talkMovieFault(talk, path);
    if (!fault.empty()) p.problems.push_back(fault);
}

// Frames count by time, as the player shows them: in a movie whose pictures
// come at changing rates, frame n is the picture shown at n / rate seconds,
// not the n-th picture.
void noteVariableRate(const std::string& path, const MovieScanFacts& facts) {
    if (!facts.variableRate) return;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.3f", facts.framesPerSecond);
    report("note     " + path + ": variable frame rate: hold frames count as time x " + rate +
           " frames/s, as --mark shows them, not as pictures");
}

// "m:ss.s" of a time into the movie, tenths rounded down.
std::string timeText(double seconds) {
    int tenths = int(seconds * 10);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

// A movie read through, picture by picture.
struct MovieRead {
    MovieScanFacts facts;
    int pictures = 0;
    double lastSeconds = 0;
    std::vector<std::pair<double, double>> damaged; // from, to: seconds into the movie
    bool cutShort = false;
};

// Damage told by a picture lies between it and the picture before; damage
// told by pictures in a row is one stretch.
void takePicture(MovieRead& r, const MovieScanPicture& picture) {
    if (picture.afterDamage && !r.damaged.empty() && r.damaged.back().second >= r.lastSeconds)
        r.damaged.back().second = picture.seconds;
    else if (picture.afterDamage)
        r.damaged.push_back({r.lastSeconds, picture.seconds});
    ++r.pictures;
    r.lastSeconds = picture.seconds;
}

// At one rate, pictures that end more than two frames before the container's
// duration end where the file was cut (at a changing rate a last picture may
// stand for long).
bool endsEarly(const MovieRead& r) {
    double frame = 1 / r.facts.framesPerSecond;
    return !r.facts.variableRate && r.facts.seconds > 0 && r.pictures > 0 &&
           r.lastSeconds + 2 * frame < r.facts.seconds;
}

// Every picture, decoded as --suggest-holds decodes them, with a bar on a terminal.
bool readThrough(const std::string& path, MovieRead& r, std::string& why) {
    if (!movieScanOpen(path, r.facts, why)) return false;
    bool bar = processErrorIsTerminal();
    int shownPercent = -1;
    MovieScanPicture picture;
    while (movieScanNext(picture)) {
        takePicture(r, picture);
        if (bar) drawProgressBar("reading " + path, picture.progress, shownPercent);
    }
    r.cutShort = movieScanCutShort() || endsEarly(r);
    movieScanClose();
    if (bar) std::fprintf(stderr, "\n");
    return true;
}

void reportRead(Preflight& p, const std::string& path, const MovieRead& r) {
    for (const auto& [from, to] : r.damaged) {
        std::string span = "from " + timeText(from) + " to " + timeText(to);
        report("damaged  " + path + ": pictures that cannot be decoded " + span);
        p.problems.push_back(path + ": damaged " + span);
    }
    if (r.cutShort) {
        std::string end = r.facts.seconds > 0 ? " of " + timeText(r.facts.seconds) : "";
        report("short    " + path + ": the pictures end at " + timeText(r.lastSeconds) + end +
               ": the file is cut short or cannot be read from there");
        p.problems.push_back(path + ": cut short at " + timeText(r.lastSeconds));
    }
    if (!r.damaged.empty() || r.cutShort) return;
    report("read     " + path + ": every picture decoded (" + std::to_string(r.pictures) +
           " pictures, to " + timeText(r.lastSeconds) + ")");
}

void checkPictures(Preflight& p, const std::string& path, bool mainMovie) {
    MovieRead r;
    std::string why;
    if (!readThrough(path, r, why)) {
        report("damaged  " + path + ": cannot be read through: " + why);
        p.problems.push_back(path + ": cannot be read through");
        return;
    }
    if (mainMovie) noteVariableRate(path, r.facts);
    reportRead(p, path, r);
}

void checkMovie(Preflight& p, const std::string& path, bool mainMovie) {
    if (!checkPresent(p, path)) return;
    MovieFacts facts;
    if (!movieProbe(path, facts)) {
        report("damaged  " + path + ": not a movie");
        p.problems.push_back(path + ": not a movie");
        return;
    }
    char line[96];
    std::snprintf(line, sizeof line, ": movie, %.3f frames/s, %d frames, %dx%d",
                  facts.framesPerSecond, facts.frameCount, facts.width, facts.height);
    report("found    " + path + line);
    checkPictures(p, path, mainMovie);
    if (mainMovie) checkReach(p, path, facts);
}

// A talk file that cannot be read leaves no media to look for.
void checkTalkFile(Preflight& p, const std::string& talkFault) {
    if (!talkFault.empty()) {
        report("bad      " + talkFault);
        p.problems.push_back(talkFault);
        return;
    }
    if (talk.source.empty()) return;
    report("found    " + talk.source + ": " + std::to_string(talk.holds.size()) + " holds, " +
           std::to_string(talk.music.size()) + " music cues");
}

void checkMedia(Preflight& p) {
    if (!talk.intro.empty()) checkMovie(p, talk.intro, false);
    checkMovie(p, talk.movie, true);
    if (!talk.movieLow.empty()) checkMovie(p, talk.movieLow, true);
    const TalkEffects& e = talk.effects;
    for (const std::string& path : {e.closing, e.explosion, e.start})
        if (!path.empty()) checkSound(p, path);
    for (const std::string& path : talkMusicPaths())
        checkSound(p, path);
}
} // namespace

int runPreflight(const std::string& talkFault, const std::string& folder) {
    Preflight p;
    if (talkFault.empty() && talk.source.empty())
        report("no talk.toml in " + folder + ": checking the built-in talk");
    checkTalkFile(p, talkFault);
    if (talkFault.empty()) checkMedia(p);
    for (const std::string& problem : p.problems)
        std::printf("PROBLEM: %s\n", problem.c_str());
    std::printf(p.problems.empty() ? "all is well\n" : "%zu problem(s)\n", p.problems.size());
    return p.problems.empty() ? 0 : 1;
}
