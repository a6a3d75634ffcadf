#include "talk/talk_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/movie.h"
#include "platform/toml.h"
#include "playback/presenter_keys.h"
#include "show/hold_table.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk_clock.h"

namespace {
constexpr size_t maxTalkFileBytes = 1 << 20;
constexpr int32_t notGiven = -1; // frames and volumes are 0 or more once read
constexpr double maxCrossfadeSeconds = 600;

struct Reader {
    Talk talk;
    std::string source;      // the file as named in messages
    std::string fault;       // "" while all is well
    int zeroKeyLine = 0;     // lines of keys that later checks name
    int textLines[3] = {};   // launcher_text, start_button, feedback_text; 0: not given
    int effectLines[3] = {}; // closing, explosion, start; 0: not given
};

// A media entry as a speaker wrote it, with where it stands.
struct MediaEntry {
    const char* key;
    const std::string* path; // "" where nothing is named
    int line;
};

// Names the player would take as something other than a local file.
const char* const playlistEndings[] = {".m3u", ".m3u8", ".pls", ".xspf",    ".asx",
                                       ".wpl", ".cue",  ".edl", ".ffconcat"};

// "FILE:LINE: what", without LINE for a fault that has no line. Appended piece
// by piece: GCC 12 warns falsely of overlapping copies (-Wrestrict, GCC bug
// 105329) at -O3 for a string made with ":" + std::to_string(line).
std::string faultText(const std::string& source, int line, const std::string& what) {
    std::string text = source;
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += what;
    return text;
}

bool fail(Reader& r, int line, const std::string& what) {
    if (r.fault.empty()) r.fault = faultText(r.source, line, what);
    return false;
}

std::string quotedKey(const TomlRow& row) {
    std::string table = row.index < 0 ? "[" + row.table + "]" : "[[" + row.table + "]]";
    std::string where = row.table.empty() ? "" : i18nText(" in ") + table;
    return "'" + row.key + "'" + where;
}

bool readText(Reader& r, const TomlRow& row, std::string& into) {
    if (row.kind != TomlKind::text)
        return fail(r, row.line, quotedKey(row) + i18nText(" must be a text"));
    if (row.text.empty()) return fail(r, row.line, quotedKey(row) + i18nText(" is empty"));
    into = row.text;
    return true;
}

// Notes may span lines ("""...""") and may be empty. A line break written
// "\r\n" is one break: the console splits lines at '\n' alone.
bool readNotes(Reader& r, const TomlRow& row, std::string& into) {
    if (row.kind != TomlKind::text)
        return fail(r, row.line, quotedKey(row) + i18nText(" must be a text"));
    into.clear();
    for (size_t i = 0; i < row.text.size(); ++i)
        if (row.text[i] != '\r' || i + 1 >= row.text.size() || row.text[i + 1] != '\n')
            into += row.text[i];
    return true;
}

// A text whose line later checks name, or whose presence counts.
bool readLined(Reader& r, const TomlRow& row, std::string& into, int& line) {
    line = row.line;
    return readText(r, row, into);
}

// An effect may be "", for silence.
bool readEffect(Reader& r, const TomlRow& row, std::string& into, int& line) {
    if (row.kind != TomlKind::text)
        return fail(r, row.line, quotedKey(row) + i18nText(" must be a text"));
    into = row.text;
    line = row.line;
    return true;
}

bool readNumber(Reader& r, const TomlRow& row, int64_t top, int32_t& into) {
    if (row.kind != TomlKind::integer)
        return fail(r, row.line, quotedKey(row) + i18nText(" must be a whole number"));
    if (row.integer < 0 || row.integer > top)
        return fail(r, row.line,
                    quotedKey(row) + i18nText(" is ") + std::to_string(row.integer) +
                        i18nText(", outside 0 to ") + std::to_string(top));
    into = int32_t(row.integer);
    return true;
}

// Seconds, whole or not: "crossfade = 2" or "crossfade = 0.5".
bool readSeconds(Reader& r, const TomlRow& row, double top, float& into) {
    bool whole = row.kind == TomlKind::integer;
    if (!whole && row.kind != TomlKind::number)
        return fail(r, row.line, quotedKey(row) + i18nText(" must be a number of seconds"));
    double seconds = whole ? double(row.integer) : row.number;
    if (!(seconds >= 0 && seconds <= top))
        return fail(r, row.line,
                    quotedKey(row) + i18nText(" is ") + tomlNumberText(float(seconds)) +
                        i18nText(", outside 0 to ") + tomlNumberText(float(top)) +
                        i18nText(" seconds"));
    into = float(seconds);
    return true;
}

bool readFrame(Reader& r, const TomlRow& row, int32_t& into) {
    return readNumber(r, row, INT32_MAX - 1, into);
}

// A plan's minutes for one hold: a number, whole or not, from 0 to a day.
bool readMinutes(Reader& r, const TomlRow& row, double& into) {
    constexpr double maxMinutes = 24 * 60;
    if (row.kind != TomlKind::integer && row.kind != TomlKind::number)
        return fail(r, row.line,
                    quotedKey(row) + i18nText(" must be a number of minutes, like 1.5"));
    if (!(row.number >= 0 && row.number <= maxMinutes))
        return fail(r, row.line, quotedKey(row) + i18nText(" must lie from 0 to 1440 minutes"));
    into = row.number;
    return true;
}

// A hold's own wait: seconds, whole or not, more than 0 and at most a day.
bool readWait(Reader& r, const TomlRow& row, double& into) {
    constexpr double maxWaitSeconds = 24 * 60 * 60;
    if (row.kind != TomlKind::integer && row.kind != TomlKind::number)
        return fail(r, row.line,
                    quotedKey(row) + i18nText(" must be a number of seconds, like 2.5"));
    double seconds = row.kind == TomlKind::integer ? double(row.integer) : row.number;
    if (!(seconds > 0 && seconds <= maxWaitSeconds))
        return fail(r, row.line,
                    quotedKey(row) + i18nText(" must lie above 0 and at most 86400 seconds"));
    into = seconds;
    return true;
}

// The talk's slot, a text read by `parse` into seconds.
bool readClock(Reader& r, const TomlRow& row, bool (*parse)(const std::string&, int32_t&),
               const char* form, int32_t& into) {
    if (row.kind != TomlKind::text || !parse(row.text, into))
        return fail(r, row.line, quotedKey(row) + i18nText(" must be ") + form);
    return true;
}

bool unknownKey(Reader& r, const TomlRow& row) {
    return fail(r, row.line, i18nText("unknown key ") + quotedKey(row));
}

bool readTopRow(Reader& r, const TomlRow& row) {
    Talk& t = r.talk;
    const std::string& k = row.key;
    if (k == "title") return readText(r, row, t.title);
    if (k == "intro") return readLined(r, row, t.intro, t.introLine);
    if (k == "movie") return readLined(r, row, t.movie, t.movieLine);
    if (k == "movie_low") return readLined(r, row, t.movieLow, t.movieLowLine);
    if (k == "launcher_text") return readLined(r, row, t.texts.launcherText, r.textLines[0]);
    if (k == "start_button") return readLined(r, row, t.texts.startButton, r.textLines[1]);
    if (k == "feedback_text") return readLined(r, row, t.texts.feedbackText, r.textLines[2]);
    if (k == "effects")
        return row.kind == TomlKind::table ||
               fail(r, row.line, i18nText("'effects' must be a table written [effects]"));
    if (k == "end_frame") {
        t.endFrameLine = row.line;
        return readFrame(r, row, t.endFrame);
    }
    if (k == "finale_from_frame") return readFrame(r, row, t.finaleFromFrame);
    if (k == "crossfade") return readSeconds(r, row, maxCrossfadeSeconds, t.crossfadeSeconds);
    if (k == "zero_key_hold") {
        r.zeroKeyLine = row.line;
        return readNumber(r, row, maxHolds - 1, t.zeroKeyHold);
    }
    if (k == "duration")
        return readClock(r, row, talkDurationSeconds,
                         i18nText("a duration like \"20:00\" or \"1:30:00\""), t.durationSeconds);
    if (k == "ends_at")
        return readClock(r, row, talkTimeOfDaySeconds, i18nText("a time of day like \"15:45\""),
                         t.endsAtSeconds);
    if (k == "hold" || k == "music")
        return fail(r, row.line, "'" + k + i18nText("' must be tables written [[") + k + "]]");
    return unknownKey(r, row);
}

bool readHoldRow(Reader& r, const TomlRow& row) {
    std::vector<TalkHold>& holds = r.talk.holds;
    if (row.key.empty()) {
        if (int(holds.size()) >= maxHolds)
            return fail(r, row.line,
                        i18nText("more than ") + std::to_string(maxHolds) + i18nText(" holds"));
        holds.push_back(talkHold(notGiven, "", row.line));
        return true;
    }
    if (row.key == "frame") {
        holds.back().line = row.line; // later faults of the hold name its frame's line
        return readFrame(r, row, holds.back().frame);
    }
    if (row.key == "label") return readText(r, row, holds.back().label);
    if (row.key == "notes") return readNotes(r, row, holds.back().notes);
    if (row.key == "minutes") return readMinutes(r, row, holds.back().minutes);
    if (row.key == "loop_from") return readFrame(r, row, holds.back().loopFrom);
    if (row.key == "advance_after") return readWait(r, row, holds.back().advanceAfter);
    return unknownKey(r, row);
}

bool readMusicRow(Reader& r, const TomlRow& row) {
    std::vector<TalkCue>& music = r.talk.music;
    if (row.key.empty()) {
        if (int(music.size()) >= maxMusicCues)
            return fail(r, row.line,
                        i18nText("more than ") + std::to_string(maxMusicCues) +
                            i18nText(" music cues"));
        music.push_back(TalkCue{notGiven, "", notGiven, row.line});
        return true;
    }
    if (row.key == "frame") {
        music.back().line = row.line;
        return readFrame(r, row, music.back().frame);
    }
    if (row.key == "file") {
        music.back().fileLine = row.line;
        return readText(r, row, music.back().file);
    }
    if (row.key == "volume") return readNumber(r, row, 100, music.back().volume);
    return unknownKey(r, row);
}

bool readEffectsRow(Reader& r, const TomlRow& row) {
    TalkEffects& e = r.talk.effects;
    if (row.index >= 0)
        return fail(r, row.line, i18nText("'effects' must be a table written [effects]"));
    if (row.key == "closing") return readEffect(r, row, e.closing, r.effectLines[0]);
    if (row.key == "explosion") return readEffect(r, row, e.explosion, r.effectLines[1]);
    if (row.key == "start") return readEffect(r, row, e.start, r.effectLines[2]);
    return unknownKey(r, row);
}

// The rows of a table that is no array of tables were refused with the
// table's own row, which comes first.
bool readRow(Reader& r, const TomlRow& row) {
    if (row.table.empty()) return readTopRow(r, row);
    if (row.table == "effects") return readEffectsRow(r, row);
    if (row.index < 0) return true;
    if (row.table == "hold") return readHoldRow(r, row);
    if (row.table == "music") return readMusicRow(r, row);
    if (!row.key.empty()) return true; // its table was named unknown already
    return fail(r, row.line, i18nText("unknown key '") + row.table + "'");
}

bool checkGiven(Reader& r) {
    const Talk& t = r.talk;
    if (t.title.empty()) return fail(r, 0, i18nText("'title' is missing"));
    if (t.movie.empty()) return fail(r, 0, i18nText("'movie' is missing"));
    if (t.endFrame == notGiven) return fail(r, 0, i18nText("'end_frame' is missing"));
    if (t.finaleFromFrame == notGiven)
        return fail(r, 0, i18nText("'finale_from_frame' is missing"));
    for (const TalkHold& h : t.holds)
        if (h.frame == notGiven) return fail(r, h.line, i18nText("[[hold]] without 'frame'"));
    for (const TalkCue& c : t.music) {
        if (c.frame == notGiven) return fail(r, c.line, i18nText("[[music]] without 'frame'"));
        if (c.file.empty()) return fail(r, c.line, i18nText("[[music]] without 'file'"));
        if (c.volume == notGiven) return fail(r, c.line, i18nText("[[music]] without 'volume'"));
    }
    return true;
}

// A loop plays frames of its own hold's stretch: after the hold before (whose
// picture it would otherwise repeat) and before its own frame.
bool checkLoop(Reader& r, const TalkHold& hold, int32_t below) {
    if (hold.loopFrom < 0) return true;
    std::string loop = "loop_from " + std::to_string(hold.loopFrom) + i18nText(" of hold frame ") +
                       std::to_string(hold.frame);
    if (hold.loopFrom >= hold.frame)
        return fail(r, hold.line, loop + i18nText(": must lie before the hold's frame"));
    if (hold.loopFrom <= below)
        return fail(r, hold.line,
                    loop + i18nText(": must lie after the hold before it (frame ") +
                        std::to_string(below) + ")");
    return true;
}

// Back lands backLeadFrames before a hold and relies on the hold below lying
// further back than that.
bool checkHolds(Reader& r) {
    const std::vector<TalkHold>& holds = r.talk.holds;
    for (size_t i = 1; i < holds.size(); ++i) {
        const TalkHold& below = holds[i - 1];
        const TalkHold& hold = holds[i];
        std::string pair = i18nText("hold frame ") + std::to_string(hold.frame) +
                           i18nText(" after ") + std::to_string(below.frame) + i18nText(" (line ") +
                           std::to_string(below.line) + ")";
        if (hold.frame <= below.frame)
            return fail(r, hold.line, pair + i18nText(": frames must rise"));
        if (hold.frame - below.frame <= backLeadFrames)
            return fail(r, hold.line,
                        pair + i18nText(": holds must lie more than ") +
                            std::to_string(backLeadFrames) + i18nText(" frames apart"));
    }
    for (size_t i = 0; i < holds.size(); ++i)
        if (!checkLoop(r, holds[i], i > 0 ? holds[i - 1].frame : -1)) return false;
    // The show adds a hold at the movie's end when the last one lies before
    // end_frame (talkAddEndHold), and that hold needs a slot of its own.
    if (int(holds.size()) == maxHolds && holds.back().frame <= r.talk.endFrame)
        return fail(r, holds.back().line,
                    std::to_string(maxHolds) +
                        i18nText(" holds, the last one not after end_frame ") +
                        std::to_string(r.talk.endFrame) +
                        i18nText(": the show adds one at the movie's end, so at most ") +
                        std::to_string(maxHolds - 1) + i18nText(" may come before it"));
    return true;
}

bool checkMusic(Reader& r) {
    const std::vector<TalkCue>& music = r.talk.music;
    for (size_t i = 1; i < music.size(); ++i)
        if (music[i].frame <= music[i - 1].frame)
            return fail(r, music[i].line,
                        i18nText("music frame ") + std::to_string(music[i].frame) +
                            i18nText(" after ") + std::to_string(music[i - 1].frame) +
                            i18nText(": frames must rise"));
    return true;
}

bool checkZeroKey(Reader& r) {
    const Talk& t = r.talk;
    if (t.zeroKeyHold >= int(t.holds.size()))
        return fail(r, r.zeroKeyLine,
                    "zero_key_hold " + std::to_string(t.zeroKeyHold) +
                        i18nText(" names no hold (there are ") + std::to_string(t.holds.size()) +
                        i18nText(", from 0)"));
    return true;
}

bool hasScheme(const std::string& path) {
    size_t colon = path.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(uint8_t(path[0]))) return false;
    for (size_t i = 1; i < colon; ++i)
        if (!std::isalnum(uint8_t(path[i])) && std::strchr("+-.", path[i]) == nullptr) return false;
    return true;
}

bool endsWith(const std::string& path, const char* ending) {
    size_t n = std::strlen(ending);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(path[path.size() - n + i])) != ending[i]) return false;
    return true;
}

// A media entry names a local file. A URL or a player protocol ("http://",
// "av://lavfi:") would have the player fetch or make what a talk file from
// elsewhere says; a playlist would name further entries of its own. A path
// that exists must be a plain readable file: a pipe would stall the player.
// A missing file is left to the load, as for the built-in talk.
bool checkMediaEntry(Reader& r, const MediaEntry& m) {
    const std::string& path = *m.path;
    if (path.empty()) return true;
    std::string named = std::string("'") + m.key + "' " + tomlDoubleQuoted(path);
    if (hasScheme(path))
        return fail(r, m.line,
                    named +
                        i18nText(" is a URL or player protocol: name a file in the talk folder or "
                                 "an absolute path (write ./") +
                        path + i18nText(" for a file of that name)"));
    for (const char* ending : playlistEndings)
        if (endsWith(path, ending))
            return fail(r, m.line, named + i18nText(" is a playlist: name the media file itself"));
    FileKind kind = fileKind(path);
    if (kind == FileKind::notPlain)
        return fail(r, m.line, named + i18nText(" is not a regular file"));
    if (kind == FileKind::unreadable)
        return fail(r, m.line,
                    named + i18nText(" is unreadable (") + fileUnreadableCause(path) + ")");
    return true;
}

bool checkMedia(Reader& r) {
    const Talk& t = r.talk;
    std::vector<MediaEntry> entries = {{"movie", &t.movie, t.movieLine},
                                       {"movie_low", &t.movieLow, t.movieLowLine},
                                       {"intro", &t.intro, t.introLine}};
    for (const TalkCue& c : t.music)
        entries.push_back({"file", &c.file, c.fileLine});
    const char* effectKeys[] = {"closing", "explosion", "start"};
    const std::string* effects[] = {&t.effects.closing, &t.effects.explosion, &t.effects.start};
    for (int i = 0; i < 3; ++i)
        if (r.effectLines[i] > 0) entries.push_back({effectKeys[i], effects[i], r.effectLines[i]});
    for (const MediaEntry& m : entries)
        if (!checkMediaEntry(r, m)) return false;
    return true;
}

// A talk file's texts not given are ours, made from its title.
void fillTexts(Reader& r) {
    TalkTexts own = ownTalkTexts(r.talk.title);
    TalkTexts& t = r.talk.texts;
    t.launcherTitle = own.launcherTitle;
    t.feedbackTitle = own.feedbackTitle;
    if (r.textLines[0] == 0) t.launcherText = own.launcherText;
    if (r.textLines[1] == 0) t.startButton = own.startButton;
    if (r.textLines[2] == 0) t.feedbackText = own.feedbackText;
}

bool parseTalk(Reader& r, const std::string& text) {
    TomlDocument doc;
    if (!tomlRead(text, doc)) return fail(r, doc.errorLine, doc.error);
    r.talk.endFrame = notGiven;
    r.talk.finaleFromFrame = notGiven;
    r.talk.effects = defaultEffects();
    for (const TomlRow& row : doc.rows)
        if (!readRow(r, row)) return false;
    if (!checkGiven(r) || !checkHolds(r) || !checkMusic(r) || !checkZeroKey(r) || !checkMedia(r))
        return false;
    fillTexts(r);
    return true;
}
} // namespace

bool readTalkFile(const std::string& shownName, Talk& into, std::string& fault) {
    if (!fileExists(talkFileName)) return true;
    Reader r;
    r.source = shownName;
    std::string text;
    if (!fileReadText(talkFileName, text, maxTalkFileBytes)) {
        fault =
            shownName + i18nText(": cannot be read (not a plain readable file of at most 1 MB)");
        return false;
    }
    if (!parseTalk(r, text)) {
        fault = r.fault;
        return false;
    }
    into = r.talk;
    into.source = shownName;
    return true;
}

std::string talkTextFault(const std::string& shownName, const std::string& text) {
    Reader r;
    r.source = shownName;
    return parseTalk(r, text) ? "" : r.fault;
}

namespace {
// The hold talkAddEndHold added to a talk file's talk stands at the main
// movie's last frame; the low-quality movie may end a frame earlier, and the
// end of the show comes before either.
bool isEndHold(const Talk& t, const TalkHold& h) {
    return !t.source.empty() && h.line == 0;
}

// Holds and cues the movie reaches, and an end it reaches before its last frame.
std::string framesFault(const Talk& t, const std::string& moviePath, int last) {
    std::string past =
        i18nText(" lies past the last frame of ") + moviePath + " (" + std::to_string(last) + ")";
    for (const TalkHold& h : t.holds)
        if (h.frame > last && !isEndHold(t, h))
            return faultText(t.source, h.line,
                             i18nText("hold frame ") + std::to_string(h.frame) + past);
    for (const TalkCue& c : t.music)
        if (c.frame > last)
            return faultText(t.source, c.line,
                             i18nText("music frame ") + std::to_string(c.frame) + past);
    if (t.endFrame >= last)
        return faultText(t.source, t.endFrameLine,
                         "end_frame " + std::to_string(t.endFrame) +
                             i18nText(" must lie before the last frame of ") + moviePath + " (" +
                             std::to_string(last) + i18nText("): the show would never end"));
    return "";
}
} // namespace

std::string talkMovieFault(const Talk& t, const std::string& moviePath) {
    MovieFacts facts;
    if (!movieProbe(moviePath, facts)) return "";
    return framesFault(t, moviePath, facts.frameCount - 1);
}

namespace {
std::string whyUnplayable(const std::string& moviePath) {
    switch (fileKind(moviePath)) {
    case FileKind::missing:
        return i18nText("is missing");
    case FileKind::unreadable:
        return i18nText("is unreadable (") + fileUnreadableCause(moviePath) + ")";
    case FileKind::notPlain:
        return i18nText("is not a regular file");
    case FileKind::plain:
        break;
    }
    return i18nText("cannot be played (not a movie)");
}

// A talk file's own main movie that is not there or does not play: the show
// would run its holds over nothing.
std::string unplayableFault(const Talk& t, const std::string& moviePath) {
    return faultText(t.source, t.movieLine,
                     "'movie' " + tomlDoubleQuoted(moviePath) + " " + whyUnplayable(moviePath));
}
} // namespace

std::string talkFitToMovie(Talk& t, const std::string& moviePath) {
    MovieFacts facts;
    bool probed = movieProbe(moviePath, facts);
    if (!probed && !t.source.empty()) return unplayableFault(t, moviePath);
    std::string fault = probed ? framesFault(t, moviePath, facts.frameCount - 1) : "";
    if (fault.empty()) talkAddEndHold(t, probed ? facts.frameCount - 1 : -1);
    return fault;
}

void talkAddEndHold(Talk& t, int lastFrame) {
    if (!t.holds.empty() && t.holds.back().frame > t.endFrame) return;
    t.holds.push_back(talkHold(std::max(lastFrame, t.endFrame + 1), endHoldLabel));
}

void talkUseOwnEffects(Talk& t) {
    std::string own = fileProgramDataDir() + "/";
    TalkEffects defaults = defaultEffects();
    std::string* effects[] = {&t.effects.closing, &t.effects.explosion, &t.effects.start};
    const std::string* folderFiles[] = {&defaults.closing, &defaults.explosion, &defaults.start};
    const char* ownFiles[] = {ownClosingSound, ownExplosionSound, ownStartSound};
    for (int i = 0; i < 3; ++i)
        if (*effects[i] == *folderFiles[i] && fileKind(*effects[i]) == FileKind::missing)
            *effects[i] = own + ownFiles[i];
}
