// The Ogg Vorbis stream decoder of the real sound mixer against its whole-file
// decoder: pieces of any size put together give the same PCM, and a looped
// stream goes on from its first frame after its last with no frame lost or
// repeated, also when the track is shorter than one piece.
#include "platform/sdl2/sdl_sound_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::string data = PLATFORM_TEST_DATA;

struct Track {
    std::string path;
    long frames; // the whole track
};

const Track tracks[] = {
    {data + "/long.ogg", 24800},                 // mono 8 kHz, longer than the streamed head
    {data + "/../fuzz/corpus/stereo.ogg", 2205}, // stereo, shorter than one streaming buffer
    {data + "/../fuzz/corpus/mono.ogg", 800},
};
const long pieces[] = {1, 333, 8192, 100000};

std::vector<int16_t> wholeFile(const std::string& path, int& channels) {
    DecodedSound whole;
    EXPECT_TRUE(decodeSoundFile(path, whole)) << path;
    channels = whole.channels;
    const auto* first = reinterpret_cast<const int16_t*>(whole.bytes.data());
    return std::vector<int16_t>(first, first + whole.bytes.size() / 2);
}

// total frames read from the stream in pieces of the given size.
std::vector<int16_t> streamed(VorbisStream& stream, long total, long piece, bool loop) {
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(size_t(piece) * stream.channels);
    while (long(out.size()) < total * stream.channels) {
        long got = vorbisStreamFill(stream, reinterpret_cast<char*>(buffer.data()), piece, loop);
        if (got <= 0) break;
        if (!loop && got < piece) {
            EXPECT_TRUE(stream.ended);
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + got * stream.channels);
    }
    return out;
}

TEST(StreamDecode, PiecesPutTogetherAreTheWholeTrack) {
    for (const Track& track : tracks)
        for (long piece : pieces) {
            int channels = 0;
            std::vector<int16_t> whole = wholeFile(track.path, channels);
            ASSERT_EQ(long(whole.size()), track.frames * channels) << track.path;
            VorbisStream stream;
            ASSERT_TRUE(vorbisStreamOpen(stream, track.path)) << track.path;
            EXPECT_EQ(streamed(stream, 10 * track.frames, piece, false), whole)
                << track.path << " in pieces of " << piece;
            vorbisStreamClose(stream);
        }
}

TEST(StreamDecode, ALoopJoinsTheEndToTheStartFrameExactly) {
    for (const Track& track : tracks)
        for (long piece : pieces) {
            int channels = 0;
            std::vector<int16_t> whole = wholeFile(track.path, channels);
            std::vector<int16_t> expected;
            for (int i = 0; i < 3; ++i)
                expected.insert(expected.end(), whole.begin(), whole.end());
            VorbisStream stream;
            ASSERT_TRUE(vorbisStreamOpen(stream, track.path));
            std::vector<int16_t> looped = streamed(stream, 3 * track.frames, piece, true);
            looped.resize(std::min(looped.size(), expected.size()));
            EXPECT_EQ(looped, expected) << track.path << " in pieces of " << piece;
            vorbisStreamClose(stream);
        }
}

// The mixer's buffer size: a short looped track fills a whole buffer.
TEST(StreamDecode, AShortTrackLoopedFillsAWholeBuffer) {
    constexpr long buffer = 8192;
    for (const Track& track : tracks) {
        int channels = 0;
        std::vector<int16_t> whole = wholeFile(track.path, channels);
        VorbisStream stream;
        ASSERT_TRUE(vorbisStreamOpen(stream, track.path));
        std::vector<int16_t> out(size_t(buffer) * channels);
        EXPECT_EQ(vorbisStreamFill(stream, reinterpret_cast<char*>(out.data()), buffer, true),
                  buffer);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], whole[i % whole.size()]) << track.path << " at " << i;
        vorbisStreamClose(stream);
    }
}

TEST(StreamDecode, ASeekGoesOnFromThatFrame) {
    const Track& track = tracks[0];
    int channels = 0;
    std::vector<int16_t> whole = wholeFile(track.path, channels);
    for (long frame : {0L, 1L, 8192L, 24799L, 24800L}) {
        VorbisStream stream;
        ASSERT_TRUE(vorbisStreamOpen(stream, track.path));
        streamed(stream, 5000, 5000, false); // moved away first
        ASSERT_TRUE(vorbisStreamSeek(stream, frame));
        std::vector<int16_t> rest(whole.begin() + frame * channels, whole.end());
        EXPECT_EQ(streamed(stream, track.frames, 4096, false), rest) << "from " << frame;
        vorbisStreamClose(stream);
    }
}

TEST(StreamDecode, WhatIsNotOggVorbisDoesNotOpen) {
    for (std::string name :
         {"/../fuzz/corpus/pcm16_mono.wav", "/../fuzz/corpus/three_channels.ogg", "/missing.ogg"}) {
        VorbisStream stream;
        EXPECT_FALSE(vorbisStreamOpen(stream, data + name)) << name;
        EXPECT_FALSE(stream.open);
    }
}
} // namespace
