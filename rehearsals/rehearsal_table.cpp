#include "rehearsals/rehearsal_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/i18n.h"
#include "platform/toml.h"
#include "show/utf8_chars.h"

namespace {
constexpr int holdWidth = 4;   // "  12"
constexpr int cellWidth = 7;   // "1234:56", right-aligned, then the mark or a space
constexpr int maxLabel = 30;   // a label wider than this is shortened even with room
constexpr int maxTitle = 40;   // the title's characters in the first line
constexpr char overMark = '*'; // longer than the plan
constexpr int64_t msPerSecond = 1000;

int32_t msOf(double seconds) {
    return int32_t(std::llround(seconds * double(msPerSecond)));
}

// One row of a record's [[hold]] into the stay it describes.
void takeHoldKey(const TomlRow& row, RehearsalVisit& v, bool& hasHold) {
    if (row.key == "hold" && row.kind == TomlKind::integer) {
        v.hold = int32_t(row.integer);
        hasHold = v.hold >= 0;
    }
    if (row.key == "label" && row.kind == TomlKind::text) v.label = row.text;
    bool number = row.kind == TomlKind::number || row.kind == TomlKind::integer;
    if (!number) return;
    if (row.key == "reached") v.reachedMs = msOf(row.number);
    if (row.key == "shown") v.shownMs = msOf(row.number);
    if (row.key == "paused") v.pausedMs = msOf(row.number);
}

std::string padLeft(const std::string& text, int width) {
    int chars = int(utf8Characters(text));
    return chars >= width ? text : std::string(size_t(width - chars), ' ') + text;
}

std::string padRight(const std::string& text, int width) {
    int chars = int(utf8Characters(text));
    return chars >= width ? text : text + std::string(size_t(width - chars), ' ');
}

// Minutes and seconds, the minutes going on past an hour ("75:05"), so that a
// column of times never runs into the next.
std::string timeText(int64_t ms) {
    int64_t seconds = (ms + msPerSecond / 2) / msPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// A time in its column, marked when it is longer than the plan (planMs < 0: none).
std::string cell(int64_t ms, int64_t planMs) {
    if (ms < 0) return padLeft("-", cellWidth) + " ";
    return padLeft(timeText(ms), cellWidth) + (planMs >= 0 && ms > planMs ? overMark : ' ');
}

// Each run's talking time at each hold, -1 where it never stood; and the totals.
struct Times {
    int holds = 0;
    std::vector<std::vector<int64_t>> at; // [hold][run]
    std::vector<int64_t> total;           // [run]
};

Times timesOf(const Talk& talk, const std::vector<RehearsalRun>& runs) {
    Times t;
    t.holds = int(talk.holds.size());
    for (const RehearsalRun& run : runs)
        for (const RehearsalVisit& v : run.visits)
            t.holds = std::max(t.holds, v.hold + 1);
    t.at.assign(size_t(t.holds), std::vector<int64_t>(runs.size(), -1));
    t.total.assign(runs.size(), 0);
    for (size_t r = 0; r < runs.size(); ++r)
        for (const RehearsalVisit& v : runs[r].visits) {
            int64_t talked = std::max<int64_t>(0, int64_t(v.shownMs) - v.pausedMs);
            int64_t& at = t.at[size_t(v.hold)][r];
            at = (at < 0 ? 0 : at) + talked;
            t.total[r] += talked;
        }
    return t;
}

// The mean of the runs that stood at the hold; -1: none did.
int64_t meanOf(const std::vector<int64_t>& values) {
    int64_t sum = 0, n = 0;
    for (int64_t v : values)
        if (v >= 0) {
            sum += v;
            ++n;
        }
    return n == 0 ? -1 : (sum + n / 2) / n;
}

// The label the talk gives the hold, else the last a run gave it.
std::string labelOf(const Talk& talk, const std::vector<RehearsalRun>& runs, int hold) {
    if (hold < int(talk.holds.size())) return talk.holds[size_t(hold)].label;
    std::string label;
    for (const RehearsalRun& run : runs)
        for (const RehearsalVisit& v : run.visits)
            if (v.hold == hold) label = v.label;
    return label;
}

int64_t planOf(const Talk& talk, int hold) {
    if (hold >= int(talk.holds.size()) || talk.holds[size_t(hold)].minutes < 0) return -1;
    return std::llround(talk.holds[size_t(hold)].minutes * 60.0 * double(msPerSecond));
}

std::string row(const std::string& hold, const std::string& label, int labelWidth, int64_t planMs,
                const std::vector<int64_t>& values) {
    std::string line =
        padLeft(hold, holdWidth) + " " +
        padRight(utf8Characters(label) > size_t(labelWidth) ? utf8Shortened(label, labelWidth - 1)
                                                            : label,
                 labelWidth) +
        " " + cell(planMs, -1);
    for (int64_t v : values)
        line += cell(v, planMs);
    line += cell(meanOf(values), planMs);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + "\n";
}

// A run's name in the heading: "Run 3", at most cellWidth characters in every language.
std::string runName(int number) {
    char text[64];
    std::snprintf(text, sizeof text, i18nText("Run %d"), number);
    return text;
}

std::string heading(const std::vector<RehearsalRun>& runs, int labelWidth) {
    std::string line = padLeft(i18nText("Hold"), holdWidth) + " " +
                       padRight(i18nText("Label"), labelWidth) + " " +
                       padLeft(i18nText("Plan"), cellWidth) + " ";
    for (const RehearsalRun& run : runs)
        line += padLeft(runName(run.number), cellWidth) + " ";
    return line + padLeft(i18nText("Mean"), cellWidth) + "\n";
}

// "Rehearsals of "Title": 3 runs", or "... the last 5 of 7 runs".
std::string titleLine(const std::string& title, size_t shown, int total) {
    std::string quoted = tomlDoubleQuoted(
        utf8Characters(title) > size_t(maxTitle) ? utf8Shortened(title, maxTitle - 1) : title);
    char text[512];
    if (shown == size_t(total))
        std::snprintf(text, sizeof text,
                      i18nPlural("Rehearsals of %s: %d run", "Rehearsals of %s: %d runs",
                                 (unsigned long)total),
                      quoted.c_str(), total);
    else
        std::snprintf(text, sizeof text, i18nText("Rehearsals of %s: the last %d of %d runs"),
                      quoted.c_str(), int(shown), total);
    return std::string(text) + "\n";
}

std::string runLine(const RehearsalRun& run) {
    char text[256];
    std::snprintf(text, sizeof text,
                  run.stopped ? i18nText("Run %d: %s (stopped)") : i18nText("Run %d: %s"),
                  run.number, run.started.c_str());
    return std::string(text) + "\n";
}
} // namespace

bool readRehearsalRecord(const std::string& text, RehearsalRun& run) {
    TomlDocument doc;
    if (!tomlRead(text, doc)) return false;
    run.started.clear();
    run.stopped = false;
    run.visits.clear();
    bool hasHold = true;
    for (const TomlRow& r : doc.rows) {
        if (r.table.empty() && r.key == "started" && r.kind == TomlKind::text) run.started = r.text;
        if (r.table.empty() && r.key == "stopped" && r.kind == TomlKind::boolean)
            run.stopped = r.boolean;
        if (r.table != "hold") continue;
        if (r.key.empty()) {
            if (!hasHold) return false;
            run.visits.emplace_back();
            hasHold = false;
            continue;
        }
        if (!run.visits.empty()) takeHoldKey(r, run.visits.back(), hasHold);
    }
    return hasHold;
}

std::string rehearsalTable(const Talk& talk, const std::vector<RehearsalRun>& runs, int total) {
    Times t = timesOf(talk, runs);
    int fixed = holdWidth + 1 + 1 + (cellWidth + 1) * (int(runs.size()) + 2);
    int labelWidth = std::min(maxLabel, rehearsalTableWidth - 1 - fixed);
    std::string text = titleLine(talk.title, runs.size(), total) +
                       i18nText("Time at each hold (m:ss), the clock's pauses left out") + "\n\n" +
                       heading(runs, labelWidth);
    int64_t planTotal = -1;
    for (int hold = 0; hold < t.holds; ++hold) {
        int64_t plan = planOf(talk, hold);
        if (plan >= 0) planTotal = (planTotal < 0 ? 0 : planTotal) + plan;
        bool stood = meanOf(t.at[size_t(hold)]) >= 0;
        if (hold >= int(talk.holds.size()) && !stood) continue;
        text += row(std::to_string(hold), labelOf(talk, runs, hold), labelWidth, plan,
                    t.at[size_t(hold)]);
    }
    text += row("", i18nText("Total"), labelWidth, planTotal, t.total);
    text += std::string(1, overMark) + " " + i18nText("longer than the plan") + "\n";
    for (const RehearsalRun& run : runs)
        text += runLine(run);
    return text;
}
