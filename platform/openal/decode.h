#pragma once
#include <string>
#include <vector>

// Sound files decoded whole to signed 16-bit PCM in native byte order, with no
// OpenAL call, so the mixer and the loader's fuzz target share one decoder.
struct DecodedSound {
    std::vector<char> bytes; // interleaved frames
    int channels = 0;        // 1 or 2
    int rate = 0;            // frames per second
};

// Ogg Vorbis first, then any WAV SDL reads. false: unreadable, damaged, empty,
// or more than two Vorbis channels; sound is then unspecified.
bool decodeSoundFile(const std::string& path, DecodedSound& sound);
