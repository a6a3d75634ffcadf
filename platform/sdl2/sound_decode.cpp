#include "platform/sdl2/sdl_sound_decode.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
// The decoded size the stream's header states (all chained links), or 0 when
// it states none (a stream that cannot seek).
size_t statedBytes(OggVorbis_File& file, int channels) {
    ogg_int64_t frames = ov_pcm_total(&file, -1);
    return frames > 0 ? size_t(frames) * size_t(channels) * 2 : 0;
}

// isVorbis: the file is Ogg Vorbis, whether or not it could be decoded.
bool decodeVorbis(const std::string& path, DecodedSound& pcm, size_t maxBytes, bool& isVorbis) {
    OggVorbis_File file;
    isVorbis = ov_fopen(path.c_str(), &file) == 0;
    if (!isVorbis) return false;
    vorbis_info* info = ov_info(&file, -1);
    bool ok = info && (info->channels == 1 || info->channels == 2);
    if (ok) {
        pcm.channels = info->channels;
        pcm.rate = int(info->rate);
        size_t stated = statedBytes(file, info->channels);
        ok = stated <= maxBytes;
        if (ok) pcm.bytes.reserve(stated);
    }
    char chunk[16384];
    int section = 0;
    while (ok) {
        long got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0 && got != OV_HOLE) ok = false; // damaged stream
        if (got > 0) pcm.bytes.insert(pcm.bytes.end(), chunk, chunk + got);
        if (pcm.bytes.size() > maxBytes) ok = false; // a header that understated the length
    }
    ov_clear(&file);
    return ok && !pcm.bytes.empty();
}

// Any WAV SDL reads, converted to signed 16-bit with one or two channels.
bool decodeWav(const std::string& path, DecodedSound& pcm, size_t maxBytes) {
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &data, &length)) return false;
    int channels = format.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    bool ok = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS,
                                channels, format.freq) >= 0 &&
              uint64_t(length) * uint64_t(std::max(1, cvt.len_mult)) <= maxBytes;
    if (ok) {
        pcm.bytes.resize(size_t(length) * std::max(1, cvt.len_mult));
        std::copy(data, data + length, pcm.bytes.begin());
        cvt.buf = reinterpret_cast<Uint8*>(pcm.bytes.data());
        cvt.len = int(length);
        ok = cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0;
        pcm.bytes.resize(cvt.needed ? size_t(cvt.len_cvt) : length);
        pcm.channels = channels;
        pcm.rate = format.freq;
    }
    SDL_FreeWAV(data);
    return ok && !pcm.bytes.empty();
}

// Some channel conversions leave a partial frame at the end; the mixer takes
// whole frames only, so the rest is dropped.
bool keepWholeFrames(DecodedSound& sound) {
    size_t frame = size_t(sound.channels) * 2;
    sound.bytes.resize(sound.bytes.size() - sound.bytes.size() % frame);
    return !sound.bytes.empty();
}
} // namespace

bool decodeSoundFile(const std::string& path, DecodedSound& sound, size_t maxBytes) {
    // An Ogg Vorbis file refused here is not tried as a WAV: it is none, and a
    // pipe read once cannot be read again.
    bool isVorbis = false;
    bool ok = decodeVorbis(path, sound, maxBytes, isVorbis);
    if (!isVorbis) {
        sound = DecodedSound{};
        ok = decodeWav(path, sound, maxBytes);
    }
    return ok && keepWholeFrames(sound);
}

// ---- piece by piece ----------------------------------------------------------

namespace {
// Reads whole frames until out is full or the stream ends; -1: damaged.
long readFrames(VorbisStream& stream, char* out, long frames) {
    const long frameBytes = 2L * stream.channels;
    long got = 0;
    int section = 0;
    while (got < frames) {
        long bytes = ov_read(&stream.file, out + got * frameBytes, int((frames - got) * frameBytes),
                             0, 2, 1, &section);
        if (bytes == OV_HOLE) continue;
        if (bytes < 0) return -1;
        if (bytes == 0) {
            stream.ended = true;
            break;
        }
        got += bytes / frameBytes; // ov_read returns whole frames
    }
    return got;
}
} // namespace

bool vorbisStreamOpen(VorbisStream& stream, const std::string& path) {
    vorbisStreamClose(stream);
    if (ov_fopen(path.c_str(), &stream.file) != 0) return false;
    stream.open = true;
    vorbis_info* info = ov_info(&stream.file, -1);
    bool ok = info && (info->channels == 1 || info->channels == 2) && ov_seekable(&stream.file) &&
              ov_pcm_total(&stream.file, -1) > 0;
    if (!ok) {
        vorbisStreamClose(stream);
        return false;
    }
    stream.channels = info->channels;
    stream.rate = int(info->rate);
    stream.ended = false;
    return true;
}

void vorbisStreamClose(VorbisStream& stream) {
    if (stream.open) ov_clear(&stream.file);
    stream = VorbisStream{};
}

bool vorbisStreamSeek(VorbisStream& stream, long long frame) {
    if (!stream.open) return false;
    stream.ended = false;
    return ov_pcm_seek(&stream.file, frame) == 0;
}

long vorbisStreamFill(VorbisStream& stream, char* out, long frames, bool loop) {
    if (!stream.open) return -1;
    const long frameBytes = 2L * stream.channels;
    long filled = 0;
    bool wrapped = false; // back at the start and nothing read since: a stream that
                          // yields nothing from its start would loop for ever
    while (filled < frames) {
        if (stream.ended) {
            if (!loop || wrapped || !vorbisStreamSeek(stream, 0)) break;
            wrapped = true;
        }
        long got = readFrames(stream, out + filled * frameBytes, frames - filled);
        if (got < 0) return -1;
        if (got > 0) wrapped = false;
        filled += got;
    }
    return filled;
}

std::string decodeProblem(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return std::strerror(errno);
    std::fclose(probe);
    OggVorbis_File file;
    int code = ov_fopen(path.c_str(), &file);
    if (code == 0) {
        ov_clear(&file);
        return "Ogg Vorbis that is not mono or stereo, or cannot be decoded";
    }
    if (code != OV_ENOTVORBIS) return "Ogg Vorbis error " + std::to_string(code);
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &data, &length)) return SDL_GetError();
    SDL_FreeWAV(data);
    return "a WAV that cannot be converted to 16-bit mono or stereo";
}
