#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
constexpr int maxFiles = 8;
FILE* openFiles[maxFiles];
} // namespace

std::string fileNativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string fileTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool fileCopy(const std::string& from, const std::string& to) {
    std::error_code ec;
    return std::filesystem::copy_file(fileNativePath(from), fileNativePath(to),
                                      std::filesystem::copy_options::overwrite_existing, ec);
}

bool fileDelete(const std::string& path) { return std::remove(fileNativePath(path).c_str()) == 0; }

bool fileOpenRead(int file, const std::string& path) {
    if (file < 0 || file >= maxFiles) return false;
    fileClose(file);
    openFiles[file] = std::fopen(fileNativePath(path).c_str(), "rb");
    return openFiles[file] != nullptr;
}

void fileClose(int file) {
    if (file < 0 || file >= maxFiles || !openFiles[file]) return;
    std::fclose(openFiles[file]);
    openFiles[file] = nullptr;
}
