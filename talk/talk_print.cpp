// A talk written as talk.toml, for --print-talk: a speaker starts from it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/toml.h"
#include "talk/talk_clock.h"
#include "talk/talk_file.h"

namespace {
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

// "15:45", or "15:45:30" where seconds were given.
std::string timeOfDay(int32_t seconds) {
    char text[16];
    if (seconds % 60 == 0)
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 3600, seconds / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    return text;
}

// The shortest text that reads back as the same number (minutes, seconds).
std::string minutesText(double minutes) {
    char text[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, minutes);
        if (std::strtod(text, nullptr) == minutes) break;
    }
    std::string out = text;
    return out.find_first_of(".e") == std::string::npos ? out + ".0" : out;
}

std::string head(const Talk& t) {
    std::string out = textLine("title", t.title);
    if (!t.intro.empty()) out += textLine("intro", t.intro);
    out += textLine("movie", t.movie);
    if (!t.movieLow.empty()) out += textLine("movie_low", t.movieLow);
    out += numberLine("end_frame", t.endFrame);
    out += numberLine("finale_from_frame", t.finaleFromFrame);
    if (t.zeroKeyHold >= 0) out += numberLine("zero_key_hold", t.zeroKeyHold);
    if (t.crossfadeSeconds != Talk{}.crossfadeSeconds)
        out += std::string("crossfade = ") + tomlNumberText(t.crossfadeSeconds) + "\n";
    if (!t.texts.launcherText.empty()) out += textLine("launcher_text", t.texts.launcherText);
    if (!t.texts.startButton.empty()) out += textLine("start_button", t.texts.startButton);
    if (!t.texts.feedbackText.empty()) out += textLine("feedback_text", t.texts.feedbackText);
    if (t.durationSeconds > 0) out += textLine("duration", talkClockText(t.durationSeconds * 1000));
    if (t.endsAtSeconds >= 0) out += textLine("ends_at", timeOfDay(t.endsAtSeconds));
    return out;
}

// Only effects other than the talk folder's default files are written.
std::string effects(const TalkEffects& e) {
    TalkEffects d = defaultEffects();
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
        if (h.minutes >= 0) out += "minutes = " + minutesText(h.minutes) + "\n";
        if (h.loopFrom >= 0) out += numberLine("loop_from", h.loopFrom);
        if (h.advanceAfter > 0) out += "advance_after = " + minutesText(h.advanceAfter) + "\n";
    }
    for (const TalkCue& c : t.music)
        out += "\n[[music]]\n" + numberLine("frame", c.frame) + textLine("file", c.file) +
               numberLine("volume", c.volume);
    return out;
}
