// The preload's copy against cp: the same file copied alternately by
// fileCopy and by `cp` into one folder, the best of several rounds of each
// printed in MB/s. Every copy starts with nothing left to write back from the
// one before (sync), so neither pays for the other's dirty pages. No
// threshold: the figures are the result.
// Usage: copy_bench [FOLDER [MEGABYTES [ROUNDS]]] (default: $TMPDIR or /tmp, 256, 5)
#include "platform/files.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

void writeSource(const std::string& path, int megabytes) {
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 2654435761u >> 24); // not all zero: no file system shortcut
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < megabytes; ++i)
        out.write(block.data(), std::streamsize(block.size()));
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double timedCopy(const std::string& from, const std::string& to) {
    sync();
    auto start = Clock::now();
    if (!fileCopy(from, to)) std::fprintf(stderr, "fileCopy failed\n");
    return seconds(start);
}

double timedCp(const std::string& from, const std::string& to) {
    std::string command = "cp '" + from + "' '" + to + "'";
    sync();
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
    return seconds(start);
}
} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = argc > 1 ? argv[1] : (tmp ? tmp : "/tmp");
    int megabytes = argc > 2 ? std::atoi(argv[2]) : 256;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    std::string source = folder + "/copy-bench-source", target = folder + "/copy-bench-target";
    writeSource(source, megabytes);
    double bestOwn = 1e9, bestCp = 1e9;
    for (int round = 0; round < rounds; ++round) {
        bestOwn = std::min(bestOwn, timedCopy(source, target));
        fileDelete(target);
        bestCp = std::min(bestCp, timedCp(source, target));
        fileDelete(target);
    }
    fileDelete(source);
    std::printf("copy of %d MB in %s, best of %d rounds\n", megabytes, folder.c_str(), rounds);
    std::printf("fileCopy: %8.1f MB/s\n", megabytes / bestOwn);
    std::printf("cp:       %8.1f MB/s\n", megabytes / bestCp);
    std::printf("ratio fileCopy / cp: %.2f\n", bestCp / bestOwn);
    return 0;
}
