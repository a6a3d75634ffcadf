#include "talk/talk_edit.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/i18n.h"
#include "platform/toml.h"

namespace {
// One [[hold]] or [[music]] table of the old text, by its lines from 0.
struct Block {
    bool hold = true;
    int start = 0; // its first line: the header, or a comment line right above it
    int end = 0;   // its last line before the blank and comment lines that lead to the next
    TalkCue mark;  // frame (a hold's too), file, volume
    int frameLine = -1, loopLine = -1; // a hold's lines of frame and loop_from; -1: none
    int32_t loopFrom = -1;
};

struct Edit {
    std::vector<std::string> lines;    // the old text's lines, without their '\n'
    std::vector<bool> dropped;         // per line
    std::map<int, std::string> before; // text put before a line (its index)
    std::map<int, std::string> after;  // text put after a line
    std::vector<Block> blocks;         // in the order of the text
    std::string tail;                  // text appended at the end
};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

std::string trimmed(const std::string& line) {
    size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos ? "" : line.substr(first);
}

bool commentLine(const std::string& line) {
    return trimmed(line).rfind('#', 0) == 0;
}

bool blankLine(const std::string& line) {
    return trimmed(line).empty();
}

// Lines (from 0) where a table begins: array tables and plain tables alike.
std::vector<int> headerLines(const TomlDocument& doc) {
    std::vector<int> headers;
    for (const TomlRow& row : doc.rows)
        if ((row.index >= 0 && row.key.empty()) || row.kind == TomlKind::table)
            headers.push_back(row.line - 1);
    return headers;
}

// A block runs to the line before the next header, less the blank and comment
// lines at its end: those lead to what follows.
int blockEnd(const Edit& e, int header, const std::vector<int>& headers) {
    int next = int(e.lines.size());
    for (int h : headers)
        if (h > header) {
            next = h;
            break;
        }
    int end = next - 1;
    while (end > header && (blankLine(e.lines[size_t(end)]) || commentLine(e.lines[size_t(end)])))
        --end;
    return end;
}

// Comment lines right above a header belong to its table, but not a line of
// an earlier value (a multi-line text): floor is the last such line.
int blockStart(const Edit& e, int header, int floor) {
    int start = header;
    while (start - 1 > floor && commentLine(e.lines[size_t(start - 1)]))
        --start;
    return start;
}

// A table's keys run at least to the last line of their values: a multi-line
// text's last line may look blank or like a comment.
void findBlocks(Edit& e, const TomlDocument& doc) {
    std::vector<int> headers = headerLines(doc);
    int valuesEnd = -1; // the last line (from 0) of any value read so far
    for (const TomlRow& row : doc.rows) {
        bool ours = row.index >= 0 && (row.table == "hold" || row.table == "music");
        if (ours && row.key.empty()) {
            int header = row.line - 1;
            Block b;
            b.hold = row.table == "hold";
            b.start = blockStart(e, header, valuesEnd);
            b.end = blockEnd(e, header, headers);
            e.blocks.push_back(b);
        } else if (ours) {
            Block& b = e.blocks.back();
            b.end = std::max(b.end, row.endLine - 1);
            if (row.key == "frame") {
                b.mark.frame = int32_t(row.integer);
                b.frameLine = row.endLine - 1;
            }
            if (row.key == "loop_from" && b.hold) {
                b.loopFrom = int32_t(row.integer);
                b.loopLine = row.line - 1;
            }
            if (row.key == "file") b.mark.file = row.text;
            if (row.key == "volume") b.mark.volume = int32_t(row.integer);
        }
        if (!row.key.empty()) valuesEnd = std::max(valuesEnd, row.endLine - 1);
    }
}

bool sameCue(const TalkCue& a, const TalkCue& b) {
    return a.frame == b.frame && a.file == b.file && a.volume == b.volume;
}

bool kept(const Block& b, const TalkMarks& marks) {
    if (b.hold)
        return std::find(marks.holds.begin(), marks.holds.end(), b.mark.frame) != marks.holds.end();
    for (const TalkCue& c : marks.music)
        if (sameCue(c, b.mark)) return true;
    return false;
}

// A dropped table takes one blank line before it along, so no gap doubles.
void dropBlock(Edit& e, const Block& b) {
    for (int i = b.start; i <= b.end; ++i)
        e.dropped[size_t(i)] = true;
    if (b.start > 0 && blankLine(e.lines[size_t(b.start - 1)]))
        e.dropped[size_t(b.start - 1)] = true;
}

// Before the first kept table of its kind with a later frame, else after the
// last table of its kind, else at the end.
void insertTable(Edit& e, bool hold, int32_t frame, const std::string& table) {
    const Block* last = nullptr;
    for (const Block& b : e.blocks) {
        if (b.hold != hold) continue;
        if (!e.dropped[size_t(b.start)] && b.mark.frame > frame) {
            e.before[b.start] += table + "\n";
            return;
        }
        last = &b;
    }
    if (last)
        e.after[last->end] += "\n" + table;
    else
        e.tail += "\n" + table;
}

std::string holdTable(int32_t frame, int index, int32_t loopFrom) {
    std::string loop = loopFrom >= 0 ? "loop_from = " + std::to_string(loopFrom) + "\n" : "";
    return "[[hold]]\nframe = " + std::to_string(frame) + "\n" + loop +
           "label = " + tomlDoubleQuoted(markHoldLabel(index)) + "\n";
}

std::string cueTable(const TalkCue& c) {
    return "[[music]]\nframe = " + std::to_string(c.frame) +
           "\nfile = " + tomlDoubleQuoted(c.file) + "\nvolume = " + std::to_string(c.volume) + "\n";
}

void insertNew(Edit& e, const TalkMarks& marks) {
    for (size_t i = 0; i < marks.holds.size(); ++i) {
        bool old = false;
        for (const Block& b : e.blocks)
            old = old || (b.hold && b.mark.frame == marks.holds[i]);
        if (!old)
            insertTable(e, true, marks.holds[i],
                        holdTable(marks.holds[i], int(i), markLoopOf(marks, i)));
    }
    for (const TalkCue& c : marks.music) {
        bool old = false;
        for (const Block& b : e.blocks)
            old = old || (!b.hold && sameCue(b.mark, c));
        if (!old) insertTable(e, false, c.frame, cueTable(c));
    }
}

// The whole number after '=' becomes value; what follows it (a comment) stays.
void setNumber(Edit& e, int line, int32_t value) {
    std::string& text = e.lines[size_t(line)];
    size_t from = text.find('=');
    if (from == std::string::npos) return;
    from = text.find_first_not_of(" \t", from + 1);
    if (from == std::string::npos) return;
    size_t to = from;
    while (to < text.size() && (std::isalnum(uint8_t(text[to])) || text[to] == '_' ||
                                text[to] == '+' || text[to] == '-'))
        ++to;
    text = text.substr(0, from) + std::to_string(value) + text.substr(to);
}

// A kept hold's loop_from as its mark has it: set, added after its frame, or dropped.
void setLoops(Edit& e, const TalkMarks& marks) {
    for (const Block& b : e.blocks) {
        if (!b.hold || e.dropped[size_t(b.start)]) continue;
        auto at = std::find(marks.holds.begin(), marks.holds.end(), b.mark.frame);
        if (at == marks.holds.end()) continue;
        int32_t loop = markLoopOf(marks, size_t(at - marks.holds.begin()));
        if (loop == b.loopFrom) continue;
        if (loop < 0)
            e.dropped[size_t(b.loopLine)] = true;
        else if (b.loopLine >= 0)
            setNumber(e, b.loopLine, loop);
        else if (b.frameLine >= 0)
            e.after[b.frameLine] =
                "loop_from = " + std::to_string(loop) + "\n" + e.after[b.frameLine];
    }
}

void setEnds(Edit& e, const TomlDocument& doc, const TalkMarks& marks) {
    for (const TomlRow& row : doc.rows) {
        if (!row.table.empty()) continue;
        if (row.key == "end_frame" && row.integer != marks.endFrame)
            setNumber(e, row.line - 1, marks.endFrame);
        if (row.key == "finale_from_frame" && row.integer != marks.finaleFromFrame)
            setNumber(e, row.line - 1, marks.finaleFromFrame);
    }
}

std::string joined(const Edit& e) {
    std::string out;
    for (size_t i = 0; i < e.lines.size(); ++i) {
        auto before = e.before.find(int(i));
        if (before != e.before.end()) out += before->second;
        if (!e.dropped[i]) out += e.lines[i] + "\n";
        auto after = e.after.find(int(i));
        if (after != e.after.end()) out += after->second;
    }
    return out + e.tail;
}
} // namespace

TalkMarks talkMarks(const Talk& t) {
    TalkMarks marks;
    for (const TalkHold& h : t.holds) {
        marks.holds.push_back(h.frame);
        marks.loops.push_back(h.loopFrom);
    }
    marks.music = t.music;
    marks.endFrame = t.endFrame;
    marks.finaleFromFrame = t.finaleFromFrame;
    return marks;
}

int32_t markLoopOf(const TalkMarks& marks, size_t hold) {
    return hold < marks.loops.size() ? marks.loops[hold] : -1;
}

std::string markHoldLabel(int index) {
    return i18nText("Hold") + std::string(" ") + std::to_string(index);
}

std::string talkEditText(const std::string& oldText, const TalkMarks& marks) {
    TomlDocument doc;
    if (!tomlRead(oldText, doc)) return oldText;
    Edit e;
    e.lines = splitLines(oldText);
    e.dropped.assign(e.lines.size(), false);
    findBlocks(e, doc);
    for (const Block& b : e.blocks)
        if (!kept(b, marks)) dropBlock(e, b);
    setLoops(e, marks);
    insertNew(e, marks);
    setEnds(e, doc, marks);
    return joined(e);
}
