// The real files facility on real files: the append, whole or not at all;
// the listing of a folder's plain files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string scratchFolder() {
    std::string folder = testing::TempDir() + "append-whole-XXXXXX";
    EXPECT_NE(mkdtemp(folder.data()), nullptr);
    return folder;
}

// A file size limit cuts the write short, as a full disk does, without root.
struct SizeLimit {
    rlimit before{};
    explicit SizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of a signal
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit{bytes, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SizeLimit() { setrlimit(RLIMIT_FSIZE, &before); }
};

TEST(AppendWhole, AppendsToTheEndAndMakesTheFileOwnerOnly) {
    std::string path = scratchFolder() + "/new/feedback.txt";
    ASSERT_TRUE(fileAppendWhole(path, "first\n"));
    ASSERT_TRUE(fileAppendWhole(path, "second\n"));
    EXPECT_EQ(readAll(path), "first\nsecond\n");
    EXPECT_FALSE(fileReadableByOthers(path));
}

// Cut after part of the text, or before its first byte: the file is as it was.
TEST(AppendWhole, AWriteCutShortLeavesTheFileAsItWas) {
    const std::string before = "----- an old entry -----\nkept\n\n";
    const std::string entry(3000, 'x');
    for (size_t room : {size_t(0), size_t(1), size_t(100), entry.size() - 1}) {
        std::string path = scratchFolder() + "/feedback.txt";
        ASSERT_TRUE(fileAppendWhole(path, before));
        {
            SizeLimit limit(before.size() + room);
            EXPECT_FALSE(fileAppendWhole(path, entry)) << room;
            EXPECT_NE(fileLastProblem(), "") << room;
        }
        EXPECT_EQ(readAll(path), before) << room;
        ASSERT_TRUE(fileAppendWhole(path, "next\n")) << room;
        EXPECT_EQ(readAll(path), before + "next\n") << room;
    }
}

TEST(AppendWhole, AFullDeviceIsRefusedAndNotWrittenTo) {
    EXPECT_FALSE(fileAppendWhole("/dev/full", "text\n"));
    EXPECT_EQ(fileLastProblem(), "not a plain file");
}

// Plain files right in the folder, sorted bytewise; no link (even to a plain
// file), folder or hidden file; false for a folder that is not there.
TEST(ListFolder, PlainFilesOnlySorted) {
    std::string folder = scratchFolder();
    for (const char* name : {"b.toml", "a.toml", "Z.toml", ".hidden.toml"})
        std::ofstream(folder + "/" + name) << "x";
    ASSERT_EQ(mkdir((folder + "/sub.toml").c_str(), 0700), 0);
    ASSERT_EQ(symlink((folder + "/a.toml").c_str(), (folder + "/link.toml").c_str()), 0);
    std::vector<std::string> names{"left over"};
    ASSERT_TRUE(fileListFolder(folder, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Z.toml", "a.toml", "b.toml"}));
    EXPECT_FALSE(fileListFolder(folder + "/missing", names));
    EXPECT_TRUE(names.empty());
}
} // namespace
