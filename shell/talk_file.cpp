#include "shell/talk_file.h"

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/movie.h"
#include "platform/toml.h"
#include "playback/presenter_keys.h"
#include "show/hold_table.h"
#include "soundtrack/soundtrack.h"

namespace {
constexpr size_t maxTalkFileBytes = 1 << 20;
constexpr int32_t notGiven = -1; // frames and volumes are 0 or more once read

struct Reader {
    Talk talk;
    std::string source;   // the file as named in messages
    std::string fault;    // "" while all is well
    int endFrameLine = 0; // lines of keys that later checks name
    int zeroKeyLine = 0;
};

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
    std::string where = row.table.empty() ? "" : " in [[" + row.table + "]]";
    return "'" + row.key + "'" + where;
}

bool readText(Reader& r, const TomlRow& row, std::string& into) {
    if (row.kind != TomlKind::text) return fail(r, row.line, quotedKey(row) + " must be a text");
    if (row.text.empty()) return fail(r, row.line, quotedKey(row) + " is empty");
    into = row.text;
    return true;
}

bool readNumber(Reader& r, const TomlRow& row, int64_t top, int32_t& into) {
    if (row.kind != TomlKind::integer)
        return fail(r, row.line, quotedKey(row) + " must be a whole number");
    if (row.integer < 0 || row.integer > top)
        return fail(r, row.line,
                    quotedKey(row) + " is " + std::to_string(row.integer) + ", outside 0 to " +
                        std::to_string(top));
    into = int32_t(row.integer);
    return true;
}

bool readFrame(Reader& r, const TomlRow& row, int32_t& into) {
    return readNumber(r, row, INT32_MAX - 1, into);
}

bool unknownKey(Reader& r, const TomlRow& row) {
    return fail(r, row.line, "unknown key " + quotedKey(row));
}

bool readTopRow(Reader& r, const TomlRow& row) {
    Talk& t = r.talk;
    const std::string& k = row.key;
    if (k == "title") return readText(r, row, t.title);
    if (k == "intro") return readText(r, row, t.intro);
    if (k == "movie") return readText(r, row, t.movie);
    if (k == "movie_low") return readText(r, row, t.movieLow);
    if (k == "end_frame") {
        r.endFrameLine = row.line;
        return readFrame(r, row, t.endFrame);
    }
    if (k == "finale_from_frame") return readFrame(r, row, t.finaleFromFrame);
    if (k == "zero_key_hold") {
        r.zeroKeyLine = row.line;
        return readNumber(r, row, maxHolds - 1, t.zeroKeyHold);
    }
    if (k == "hold" || k == "music")
        return fail(r, row.line, "'" + k + "' must be tables written [[" + k + "]]");
    return unknownKey(r, row);
}

bool readHoldRow(Reader& r, const TomlRow& row) {
    std::vector<TalkHold>& holds = r.talk.holds;
    if (row.key.empty()) {
        if (int(holds.size()) >= maxHolds)
            return fail(r, row.line, "more than " + std::to_string(maxHolds) + " holds");
        holds.push_back(TalkHold{notGiven, "", row.line});
        return true;
    }
    if (row.key == "frame") {
        holds.back().line = row.line; // later faults of the hold name its frame's line
        return readFrame(r, row, holds.back().frame);
    }
    if (row.key == "label") return readText(r, row, holds.back().label);
    return unknownKey(r, row);
}

bool readMusicRow(Reader& r, const TomlRow& row) {
    std::vector<TalkCue>& music = r.talk.music;
    if (row.key.empty()) {
        if (int(music.size()) >= maxMusicCues)
            return fail(r, row.line, "more than " + std::to_string(maxMusicCues) + " music cues");
        music.push_back(TalkCue{notGiven, "", notGiven, row.line});
        return true;
    }
    if (row.key == "frame") {
        music.back().line = row.line;
        return readFrame(r, row, music.back().frame);
    }
    if (row.key == "file") return readText(r, row, music.back().file);
    if (row.key == "volume") return readNumber(r, row, 100, music.back().volume);
    return unknownKey(r, row);
}

bool readRow(Reader& r, const TomlRow& row) {
    if (row.table.empty()) return readTopRow(r, row);
    if (row.table == "hold") return readHoldRow(r, row);
    if (row.table == "music") return readMusicRow(r, row);
    if (!row.key.empty()) return true; // its table was named unknown already
    return fail(r, row.line, "unknown key '" + row.table + "'");
}

bool checkGiven(Reader& r) {
    const Talk& t = r.talk;
    if (t.title.empty()) return fail(r, 0, "'title' is missing");
    if (t.movie.empty()) return fail(r, 0, "'movie' is missing");
    if (t.endFrame == notGiven) return fail(r, 0, "'end_frame' is missing");
    if (t.finaleFromFrame == notGiven) return fail(r, 0, "'finale_from_frame' is missing");
    for (const TalkHold& h : t.holds)
        if (h.frame == notGiven) return fail(r, h.line, "[[hold]] without 'frame'");
    for (const TalkCue& c : t.music) {
        if (c.frame == notGiven) return fail(r, c.line, "[[music]] without 'frame'");
        if (c.file.empty()) return fail(r, c.line, "[[music]] without 'file'");
        if (c.volume == notGiven) return fail(r, c.line, "[[music]] without 'volume'");
    }
    return true;
}

// Back lands backLeadFrames before a hold and relies on the hold below lying
// further back than that.
bool checkHolds(Reader& r) {
    const std::vector<TalkHold>& holds = r.talk.holds;
    for (size_t i = 1; i < holds.size(); ++i) {
        const TalkHold& below = holds[i - 1];
        const TalkHold& hold = holds[i];
        std::string pair = "hold frame " + std::to_string(hold.frame) + " after " +
                           std::to_string(below.frame) + " (line " + std::to_string(below.line) +
                           ")";
        if (hold.frame <= below.frame) return fail(r, hold.line, pair + ": frames must rise");
        if (hold.frame - below.frame <= backLeadFrames)
            return fail(r, hold.line,
                        pair + ": holds must lie more than " + std::to_string(backLeadFrames) +
                            " frames apart");
    }
    return true;
}

bool checkMusic(Reader& r) {
    const std::vector<TalkCue>& music = r.talk.music;
    for (size_t i = 1; i < music.size(); ++i)
        if (music[i].frame <= music[i - 1].frame)
            return fail(r, music[i].line,
                        "music frame " + std::to_string(music[i].frame) + " after " +
                            std::to_string(music[i - 1].frame) + ": frames must rise");
    return true;
}

// Without a hold past the end frame the controller would stand at the last
// hold for ever and the end of the show would never come.
bool checkEnd(Reader& r) {
    const Talk& t = r.talk;
    if (t.zeroKeyHold >= int(t.holds.size()))
        return fail(r, r.zeroKeyLine,
                    "zero_key_hold " + std::to_string(t.zeroKeyHold) +
                        " names no hold (there are " + std::to_string(t.holds.size()) +
                        ", from 0)");
    if (t.holds.empty() || t.holds.back().frame <= t.endFrame)
        return fail(r, r.endFrameLine,
                    "no hold lies past end_frame " + std::to_string(t.endFrame) +
                        ": the show would stand at its last hold and never end");
    return true;
}

bool parseTalk(Reader& r, const std::string& text) {
    TomlDocument doc;
    if (!tomlRead(text, doc)) return fail(r, doc.errorLine, doc.error);
    r.talk.endFrame = notGiven;
    r.talk.finaleFromFrame = notGiven;
    for (const TomlRow& row : doc.rows)
        if (!readRow(r, row)) return false;
    return checkGiven(r) && checkHolds(r) && checkMusic(r) && checkEnd(r);
}
} // namespace

bool readTalkFile(const std::string& shownName, Talk& into, std::string& fault) {
    if (!fileExists(talkFileName)) return true;
    Reader r;
    r.source = shownName;
    std::string text;
    if (!fileReadText(talkFileName, text, maxTalkFileBytes)) {
        fault = shownName + ": cannot be read (not a plain readable file of at most 1 MB)";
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

std::string talkMovieFault(const Talk& t, const std::string& moviePath) {
    MovieFacts facts;
    if (!movieProbe(moviePath, facts)) return "";
    int last = facts.frameCount - 1;
    std::string past =
        " lies past the last frame of " + moviePath + " (" + std::to_string(last) + ")";
    for (const TalkHold& h : t.holds)
        if (h.frame > last)
            return faultText(t.source, h.line, "hold frame " + std::to_string(h.frame) + past);
    for (const TalkCue& c : t.music)
        if (c.frame > last)
            return faultText(t.source, c.line, "music frame " + std::to_string(c.frame) + past);
    return "";
}
