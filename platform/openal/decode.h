#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Sound files decoded whole to signed 16-bit PCM in native byte order, with no
// OpenAL call, so the mixer and the loader's fuzz target share one decoder.
struct DecodedSound {
    std::vector<char> bytes; // interleaved frames
    int channels = 0;        // 1 or 2
    int rate = 0;            // frames per second
};

// A sound whose decoded PCM would pass this many bytes (about 50 minutes of
// CD-quality stereo) is refused like a damaged file: whole decoding of a
// longer one would take the show's memory.
constexpr size_t maxDecodedBytes = size_t(512) << 20;

// Ogg Vorbis first, then any WAV SDL reads. false: unreadable, damaged, empty,
// more than two Vorbis channels, or more than maxBytes decoded; sound is then
// unspecified. The size is judged from the header before decoding where the
// file states it, and counted while decoding in any case.
bool decodeSoundFile(const std::string& path, DecodedSound& sound,
                     size_t maxBytes = maxDecodedBytes);
