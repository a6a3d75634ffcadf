#include "feedback/utf8_text.h"

#include <cstdint>

namespace {
constexpr const char* replacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

struct ByteRange {
    uint8_t low, high;
};

// Length of the sequence a lead byte starts and the range of its second byte
// (which excludes overlong forms, surrogates and values above U+10FFFF);
// length 0: the byte cannot start a character.
int sequenceLength(uint8_t lead, ByteRange& second) {
    second = {0x80, 0xBF};
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead == 0xE0) second = {0xA0, 0xBF};
    if (lead == 0xED) second = {0x80, 0x9F};
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead == 0xF0) second = {0x90, 0xBF};
    if (lead == 0xF4) second = {0x80, 0x8F};
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Bytes at `at` that belong to one character: all of it when well formed
// (`complete`), else the longest prefix that could still have begun one (at
// least the first byte).
size_t characterBytes(const std::string& text, size_t at, bool& complete) {
    ByteRange range{};
    int length = sequenceLength(uint8_t(text[at]), range);
    complete = length > 0;
    if (length <= 1) return 1;
    size_t taken = 1;
    while (taken < size_t(length)) {
        uint8_t byte = at + taken < text.size() ? uint8_t(text[at + taken]) : 0;
        if (byte < range.low || byte > range.high) {
            complete = false;
            return taken;
        }
        range = {0x80, 0xBF};
        taken++;
    }
    return taken;
}
} // namespace

std::string withValidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        bool complete = false;
        size_t taken = characterBytes(text, at, complete);
        if (complete)
            out.append(text, at, taken);
        else
            out += replacementCharacter;
        at += taken;
    }
    return out;
}
