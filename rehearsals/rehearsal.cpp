#include "rehearsals/rehearsal.h"

#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/process.h"
#include "platform/toml.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "talk/talk_clock.h"

Rehearsal rehearsal;

namespace {
constexpr size_t visitsReserved = 256; // stays of a long talk, kept without allocating
constexpr int maxSameStamp = 100;      // runs begun within one second, each a record

// The hold the show stands still at now: the controller holds the movie on
// the active hold's frame. -1 while the movie runs or before it started.
int32_t standingHold() {
    if (show.mainStarted == 0) return -1;
    const HoldPoint& hold = holdSlot(show.activeHold);
    if (hold.active != 1 || show.currentFrame != hold.frame) return -1;
    return show.activeHold;
}

void endStay(int32_t now) {
    Rehearsal& r = rehearsal;
    if (r.standing < 0) return;
    int32_t shown = clockSince(now, r.reachedAt);
    int32_t talked = talkClockRunMs(talkClock, now) - r.runAtReach;
    r.visits.push_back(RehearsalVisit{r.standing, holdSlot(r.standing).label,
                                      clockSince(r.reachedAt, r.beganAt), shown, shown - talked});
    r.standing = -1;
}

void beginStay(int32_t hold, int32_t now) {
    rehearsal.standing = hold;
    rehearsal.reachedAt = now;
    rehearsal.runAtReach = talkClockRunMs(talkClock, now);
}

// Milliseconds as seconds with three decimals, by integer arithmetic: no locale's comma.
std::string secondsText(int32_t ms) {
    char text[24];
    int64_t magnitude = ms < 0 ? -int64_t(ms) : int64_t(ms);
    std::snprintf(text, sizeof text, "%s%lld.%03lld", ms < 0 ? "-" : "",
                  static_cast<long long>(magnitude / 1000),
                  static_cast<long long>(magnitude % 1000));
    return text;
}

// A record name not yet taken: a second run begun within the same second gets "_2".
std::string freeRecordPath(const std::string& folder, const std::string& stamp) {
    std::string path = folder + "/" + stamp + ".toml";
    for (int n = 2; fileExists(path) && n <= maxSameStamp; ++n)
        path = folder + "/" + stamp + "_" + std::to_string(n) + ".toml";
    return path;
}
} // namespace

void resetRehearsal() {
    rehearsal = Rehearsal{};
}

void beginRehearsal(int32_t now) {
    resetRehearsal();
    if (kBuild != Build::presenter || talk.source.empty()) return;
    rehearsal.recording = 1;
    rehearsal.beganAt = now;
    rehearsal.started = clockUtcText();
    rehearsal.visits.reserve(visitsReserved);
}

void rehearsalStep() {
    if (rehearsal.recording == 0) return;
    int32_t hold = standingHold();
    if (hold == rehearsal.standing) return;
    int32_t now = clockNow();
    endStay(now);
    if (hold >= 0) beginStay(hold, now);
}

void writeRehearsalRecord() {
    if (rehearsal.recording == 0 || rehearsal.written != 0) return;
    rehearsal.written = 1;
    endStay(clockNow());
    std::string folder = rehearsalFolder(talk.title);
    if (folder.empty()) {
        std::fprintf(stderr, "%s",
                     i18nText("rehearsal record: no state folder ($XDG_STATE_HOME or $HOME)\n"));
        return;
    }
    std::string path = freeRecordPath(folder, rehearsalStamp(rehearsal.started));
    std::string text =
        rehearsalToml(talk.title, rehearsal.started, processStopRequested(), rehearsal.visits);
    if (fileMakeFoldersFor(path) && fileReplaceText(path, text)) return;
    std::fprintf(stderr, i18nText("rehearsal record: cannot write %s: %s\n"), path.c_str(),
                 fileLastProblem().c_str());
}

std::string rehearsalToml(const std::string& title, const std::string& started, bool stopped,
                          const std::vector<RehearsalVisit>& visits) {
    std::string text = "# One run of the talk: each hold the show stood at, in order.\n"
                       "# reached: seconds since the talk began; shown: seconds it stood there;\n"
                       "# paused: of those, seconds the talk's clock was paused.\n";
    text += "title = " + tomlDoubleQuoted(title) + "\n";
    text += "started = " + tomlDoubleQuoted(started) + "\n";
    text += std::string("stopped = ") + (stopped ? "true" : "false") + "\n";
    for (const RehearsalVisit& v : visits) {
        text += "\n[[hold]]\nhold = " + std::to_string(v.hold) + "\n";
        text += "label = " + tomlDoubleQuoted(v.label) + "\n";
        text += "reached = " + secondsText(v.reachedMs) + "\n";
        text += "shown = " + secondsText(v.shownMs) + "\n";
        text += "paused = " + secondsText(v.pausedMs) + "\n";
    }
    return text;
}

std::string rehearsalFolderName(const std::string& title) {
    std::string name;
    for (char c : title) {
        bool control = uint8_t(c) < 0x20 || c == 0x7f;
        name += c == '/' || c == '\\' || control ? '_' : c;
    }
    if (name.size() > rehearsalTitleBytes) {
        size_t cut = rehearsalTitleBytes;
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) // inside a character
            --cut;
        name.resize(cut);
    }
    if (name.empty()) return "talk";
    return name == "." || name == ".." ? std::string(name.size(), '_') : name;
}

std::string rehearsalFolder(const std::string& title) {
    std::string state = fileUserStateDir();
    return state.empty() ? "" : state + "/velandor/rehearsals/" + rehearsalFolderName(title);
}

std::string rehearsalStamp(const std::string& utcText) {
    std::string stamp = utcText.substr(0, utcText.find(" UTC"));
    for (char& c : stamp)
        c = c == ' ' ? '_' : c == ':' ? '-' : c;
    return stamp;
}
