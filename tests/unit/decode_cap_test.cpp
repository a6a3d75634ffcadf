// The cap on whole-decoded sounds, on the real decoder with a long silent Ogg
// Vorbis file made here: refused like a damaged file once its decoded size
// passes the cap, judged from the header of a file and counted while decoding
// a stream that cannot seek (a pipe).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/sdl2/sdl_sound_decode.h"

namespace {
constexpr int seconds = 30;
constexpr int rate = 44100;
constexpr size_t decodedBytes = size_t(seconds) * rate * 2 * 2; // stereo, 16 bits

class DecodeCap : public ::testing::Test {
  protected:
    static std::filesystem::path folder;
    static std::filesystem::path ogg;

    static void SetUpTestSuite() {
        std::signal(SIGPIPE, SIG_IGN); // the pipe's writer meets a reader that stopped
        folder = std::filesystem::temp_directory_path() /
                 ("velandor-decode-cap-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ogg = folder / "long-silence.ogg";
        std::string command =
            "ffmpeg -loglevel error -y -f lavfi -i anullsrc=r=" + std::to_string(rate) +
            ":cl=stereo -t " + std::to_string(seconds) + " -c:a libvorbis -q:a 0 '" + ogg.string() +
            "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
};
std::filesystem::path DecodeCap::folder;
std::filesystem::path DecodeCap::ogg;

TEST_F(DecodeCap, TheProgramsCapIs512MiB) {
    EXPECT_EQ(maxDecodedBytes, size_t(512) * 1024 * 1024);
}

TEST_F(DecodeCap, FileUnderTheCapIsDecodedWhole) {
    DecodedSound sound;
    ASSERT_TRUE(decodeSoundFile(ogg.string(), sound));
    EXPECT_EQ(sound.channels, 2);
    EXPECT_NEAR(double(sound.bytes.size()), double(decodedBytes), 0.01 * decodedBytes);
}

TEST_F(DecodeCap, FileOverTheCapIsRefusedBeforeDecoding) {
    DecodedSound sound;
    EXPECT_FALSE(decodeSoundFile(ogg.string(), sound, decodedBytes / 2));
    EXPECT_LT(sound.bytes.capacity(), decodedBytes / 2) << "nothing of that size was taken";
}

// Through a pipe the header cannot tell the length: decoding stops at the cap.
TEST_F(DecodeCap, StreamOverTheCapIsRefusedWhileDecoding) {
    std::filesystem::path pipe = folder / "pipe.ogg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ifstream in(ogg, std::ios::binary);
        std::ofstream out(pipe, std::ios::binary);
        out << in.rdbuf(); // a reader that stops early ends the write with a broken pipe
    });
    DecodedSound sound;
    bool decoded = decodeSoundFile(pipe.string(), sound, decodedBytes / 2);
    writer.join();
    EXPECT_FALSE(decoded);
    EXPECT_LE(sound.bytes.size(), decodedBytes / 2 + 16384) << "stopped within a chunk";
}
} // namespace
