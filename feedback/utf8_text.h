#pragma once
#include <string>

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, one
// per maximal ill-formed subsequence (the usual decoder practice, so a cut
// multi-byte character costs one mark and the bytes after it are kept).
// Well-formed text comes back unchanged.
std::string withValidUtf8(const std::string& text);
