#include "authoring/preflight.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "authoring/progress_bar.h"
#include "platform/files.h"
#include "platform/i18n.h"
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

// A number with `digits` decimals, as the locale writes it.
std::string decimalText(double value, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string shown = text;
    size_t point = shown.find('.');
    if (point != std::string::npos) shown[point] = i18nDecimalPoint();
    return shown;
}

// What stands in the way of reading a media file, in words; "" for a plain
// readable file. A pipe is never opened: its reader would wait for a writer.
std::string notReadable(const std::string& path) {
    switch (fileKind(path)) {
    case FileKind::plain:
        return "";
    case FileKind::missing:
        return i18nText("missing");
    case FileKind::notPlain:
        return i18nText("not a regular file");
    case FileKind::unreadable:
        break;
    }
    std::string cause = fileUnreadableCause(path);
    std::string why = i18nText("unreadable");
    if (!cause.empty()) why.append(" (").append(cause).append(")");
    return why;
}

bool checkPresent(Preflight& p, const std::string& path) {
    std::string why = notReadable(path);
    if (why.empty()) return true;
    bool missing = why == i18nText("missing");
    std::string tag = missing ? i18nText("missing  ") : i18nText("bad      ");
    report(tag + path + (missing ? "" : ": " + why));
    p.problems.push_back(path + ": " + why);
    return false;
}

void checkSound(Preflight& p, const std::string& path) {
    if (!checkPresent(p, path)) return;
    double seconds = 0;
    if (!soundProbe(path, seconds)) {
        report(i18nText("damaged  ") + path + i18nText(": not a playable WAV or Ogg Vorbis sound"));
        p.problems.push_back(path + i18nText(": not playable"));
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, i18nText(": sound, %s s"), decimalText(seconds, 1).c_str());
    report(i18nText("found    ") + path + line);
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
    std::string counts = std::to_string(facts.frameCount) + i18nText(" frames, ") +
                         std::to_string(needed) + i18nText(" needed");
    if (facts.frameCount >= needed) {
        report(i18nText("reaches  ") + path + i18nText(": every hold and the end of the show (") +
               counts + ")");
        return;
    }
    report(i18nText("short    ") + path +
           i18nText(": ends before the last hold or the end of the show (") + counts + ")");
    p.problems.push_back(path + i18nText(": too short (") + counts + ")");
    std::string fault = talk.source.empty() ? "" : talkMovieFault(talk, path);
    if (!fault.empty()) p.problems.push_back(fault);
}

// Frames count by time, as the player shows them: in a movie whose pictures
// come at changing rates, frame n is the picture shown at n / rate seconds,
// not the n-th picture.
void noteVariableRate(const std::string& path, const MovieScanFacts& facts) {
    if (!facts.variableRate) return;
    std::string rate = decimalText(facts.framesPerSecond, 3);
    report(i18nText("note     ") + path +
           i18nText(": variable frame rate: hold frames count as time x ") + rate +
           i18nText(" frames/s, as --mark shows them, not as pictures"));
}

// "m:ss.s" of a time into the movie, tenths rounded down, after the locale's decimal point.
std::string timeText(double seconds) {
    int tenths = int(seconds * 10);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d%c%d", tenths / 600, tenths / 10 % 60,
                  i18nDecimalPoint(), tenths % 10);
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
        if (bar) drawProgressBar(i18nText("reading ") + path, picture.progress, shownPercent);
    }
    r.cutShort = movieScanCutShort() || endsEarly(r);
    movieScanClose();
    if (bar) std::fprintf(stderr, "\n");
    return true;
}

void reportRead(Preflight& p, const std::string& path, const MovieRead& r) {
    for (const auto& [from, to] : r.damaged) {
        std::string span = i18nText("from ") + timeText(from) + i18nText(" to ") + timeText(to);
        report(i18nText("damaged  ") + path + i18nText(": pictures that cannot be decoded ") +
               span);
        p.problems.push_back(path + i18nText(": damaged ") + span);
    }
    if (r.cutShort) {
        std::string end = r.facts.seconds > 0 ? i18nText(" of ") + timeText(r.facts.seconds) : "";
        report(i18nText("short    ") + path + i18nText(": the pictures end at ") +
               timeText(r.lastSeconds) + end +
               i18nText(": the file is cut short or cannot be read from there"));
        p.problems.push_back(path + i18nText(": cut short at ") + timeText(r.lastSeconds));
    }
    if (!r.damaged.empty() || r.cutShort) return;
    report(i18nText("read     ") + path + i18nText(": every picture decoded (") +
           std::to_string(r.pictures) + i18nText(" pictures, to ") + timeText(r.lastSeconds) + ")");
}

void checkPictures(Preflight& p, const std::string& path, bool mainMovie) {
    MovieRead r;
    std::string why;
    if (!readThrough(path, r, why)) {
        report(i18nText("damaged  ") + path + i18nText(": cannot be read through: ") + why);
        p.problems.push_back(path + i18nText(": cannot be read through"));
        return;
    }
    if (mainMovie) noteVariableRate(path, r.facts);
    reportRead(p, path, r);
}

void checkMovie(Preflight& p, const std::string& path, bool mainMovie) {
    if (!checkPresent(p, path)) return;
    MovieFacts facts;
    if (!movieProbe(path, facts)) {
        report(i18nText("damaged  ") + path + i18nText(": not a movie"));
        p.problems.push_back(path + i18nText(": not a movie"));
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, i18nText(": movie, %s frames/s, %d frames, %dx%d"),
                  decimalText(facts.framesPerSecond, 3).c_str(), facts.frameCount, facts.width,
                  facts.height);
    report(i18nText("found    ") + path + line);
    checkPictures(p, path, mainMovie);
    if (mainMovie) checkReach(p, path, facts);
}

// A talk file that cannot be read leaves no media to look for.
void checkTalkFile(Preflight& p, const std::string& talkFault) {
    if (!talkFault.empty()) {
        report(i18nText("bad      ") + talkFault);
        p.problems.push_back(talkFault);
        return;
    }
    if (talk.source.empty()) return;
    report(i18nText("found    ") + talk.source + ": " + std::to_string(talk.holds.size()) +
           i18nText(" holds, ") + std::to_string(talk.music.size()) + i18nText(" music cues"));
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
        report(i18nText("no talk.toml in ") + folder + i18nText(": checking the built-in talk"));
    checkTalkFile(p, talkFault);
    if (talkFault.empty()) checkMedia(p);
    for (const std::string& problem : p.problems)
        std::printf(i18nText("PROBLEM: %s\n"), problem.c_str());
    if (p.problems.empty())
        std::printf("%s", i18nText("all is well\n"));
    else
        std::printf(i18nText("%zu problem(s)\n"), p.problems.size());
    return p.problems.empty() ? 0 : 1;
}
