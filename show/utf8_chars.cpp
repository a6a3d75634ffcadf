#include "show/utf8_chars.h"

#include <cstdint>

namespace {
bool startsCharacter(char c) {
    return (uint8_t(c) & 0xC0) != 0x80;
}
} // namespace

size_t utf8Characters(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        n += startsCharacter(c) ? 1 : 0;
    return n;
}

size_t utf8ByteAt(const std::string& text, int n) {
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (startsCharacter(text[i]) && seen++ == n) return i;
    return text.size();
}

std::string utf8Shortened(const std::string& text, int chars) {
    size_t at = utf8ByteAt(text, chars);
    return at < text.size() ? text.substr(0, at) + "…" : text;
}
