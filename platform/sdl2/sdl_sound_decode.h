#pragma once
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <string>
#include <vector>

// Sound files decoded whole to signed 16-bit PCM in native byte order, with no
// device call, so the mixer and the loader's fuzz target share one decoder.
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

// An Ogg Vorbis file decoded piece by piece, to signed 16-bit PCM in native
// byte order, one or two channels. One thread at a time.
struct VorbisStream {
    OggVorbis_File file{};
    bool open = false;
    int channels = 0;   // 1 or 2
    int rate = 0;       // frames per second
    bool ended = false; // the last read met the end of the stream
};
// Why decodeSoundFile failed on path, in the libraries' own words. Once per
// failed load, never per tick.
std::string decodeProblem(const std::string& path);

bool vorbisStreamOpen(VorbisStream& stream, const std::string& path); // false: as decodeSoundFile
void vorbisStreamClose(VorbisStream& stream);
bool vorbisStreamSeek(VorbisStream& stream, long long frame); // exact; false: cannot
// Fills out with up to frames whole frames from the current position; with
// loop, the stream's start follows its end without a gap, so a fill is short
// only without loop, at the end. Returns the frames written; -1: damaged.
long vorbisStreamFill(VorbisStream& stream, char* out, long frames, bool loop);
