#pragma once
#include <cstddef>
#include <string>

// UTF-8 text measured and cut by characters (code points), for lines of a
// fixed width: the console's labels and the terminal's tables. Any thread.
size_t utf8Characters(const std::string& text);
// The byte at which character n starts; text.size() past the end.
size_t utf8ByteAt(const std::string& text, int n);
// Text cut to `chars` characters, an ellipsis marking the cut (the ellipsis
// is one character more).
std::string utf8Shortened(const std::string& text, int chars);
