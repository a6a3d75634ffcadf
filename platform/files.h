#pragma once
#include <string>

// Files. Any thread. Paths may use "\" as separator; the facility maps it.
std::string fileNativePath(const std::string& path); // "GFX\ende.ogg" -> "GFX/ende.ogg"
std::string fileTempDir();                       // full path with a trailing separator
bool fileCopy(const std::string& from, const std::string& to); // replaces an existing file
bool fileDelete(const std::string& path);        // failure is silent for callers
bool fileOpenRead(int file, const std::string& path); // true only when it can be read
void fileClose(int file);
