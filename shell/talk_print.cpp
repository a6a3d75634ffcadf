// A talk written as talk.toml, for --print-talk: a speaker starts from it.
#include <string>

#include "platform/toml.h"
#include "shell/talk_file.h"

namespace {
// Only the value passes through tomlQuoted. The key is written as it stands, so callers must pass
// names that are valid bare TOML keys.
std::string textLine(const char* key, const std::string& value) {
    return std::string(key) + " = " + tomlQuoted(value) + "\n";
}

std::string numberLine(const char* key, int value) {
    return std::string(key) + " = " + std::to_string(value) + "\n";
}

// Notes of several lines as a multi-line text, which reads as they stand;
// each line is escaped as a one-line text is, so quotes and backslashes stay.
std::string notesLine(const std::string& notes) {
    if (notes.find('\n') == std::string::npos) return textLine("notes", notes);
    std::string out = "notes = \"\"\"\n";
    size_t from = 0;
    for (;;) {
        size_t end = notes.find('\n', from);
        std::string quoted = tomlDoubleQuoted(notes.substr(from, end - from));
        out += quoted.substr(1, quoted.size() - 2);
        if (end == std::string::npos) break;
        out += '\n';
        from = end + 1;
    }
    return out + "\"\"\"\n";
}

// These keys must come before any table header, because TOML gives each key to the table opened
// last. Texts that may be absent are left out when empty, since readText refuses an empty text,
// and a negative zeroKeyHold is left out because readNumber takes nothing below 0.
std::string head(const Talk& t) {
    std::string out = textLine("title", t.title);
    if (!t.intro.empty()) out += textLine("intro", t.intro);
    out += textLine("movie", t.movie);
    if (!t.movieLow.empty()) out += textLine("movie_low", t.movieLow);
    out += numberLine("end_frame", t.endFrame);
    out += numberLine("finale_from_frame", t.finaleFromFrame);
    if (t.zeroKeyHold >= 0) out += numberLine("zero_key_hold", t.zeroKeyHold);
    if (!t.texts.launcherText.empty()) out += textLine("launcher_text", t.texts.launcherText);
    if (!t.texts.startButton.empty()) out += textLine("start_button", t.texts.startButton);
    if (!t.texts.feedbackText.empty()) out += textLine("feedback_text", t.texts.feedbackText);
    return out;
}

// Only effects other than the talk folder's default files are written.
std::string effects(const TalkEffects& e) {
    TalkEffects d = defaultEffects();
    // One changed effect is enough for all three to be written. An empty one is written too and
    // reads back as silence.
    if (e.closing == d.closing && e.explosion == d.explosion && e.start == d.start) return "";
    return "\n[effects]\n" + textLine("closing", e.closing) + textLine("explosion", e.explosion) +
           textLine("start", e.start);
}
} // namespace

std::string talkToml(const Talk& t) {
    std::string out = "# A talk for velandor: put it into the talk folder as talk.toml.\n" +
                      head(t) + effects(t.effects);
    for (const TalkHold& h : t.holds) {
        out += "\n[[hold]]\n" + numberLine("frame", h.frame);
        if (!h.label.empty()) out += textLine("label", h.label);
        if (!h.notes.empty()) out += notesLine(h.notes);
    }
    for (const TalkCue& c : t.music)
        out += "\n[[music]]\n" + numberLine("frame", c.frame) + textLine("file", c.file) +
               numberLine("volume", c.volume);
    return out;
}
