/*
 * Turns a sound file into 16-bit PCM held whole in memory. decodeSoundFile tries Ogg Vorbis, then
 * WAV through SDL, and trims whichever result succeeds to whole frames. Both decoders fill the
 * caller's DecodedSound and report failure when no bytes come out.
 */
#include "platform/openal/decode.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace {
bool decodeVorbis(const std::string& path, DecodedSound& pcm) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    vorbis_info* info = ov_info(&file, -1);
    bool ok = info && (info->channels == 1 || info->channels == 2);
    if (ok) {
        pcm.channels = info->channels;
        pcm.rate = int(info->rate);
    }
    char chunk[16384];
    int section = 0;
    while (ok) {
        long got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section);
        if (got == 0) break;
        // A hole is a gap in the stream: decoding goes on after it, while other negative results
        // end the loop.
        if (got < 0 && got != OV_HOLE) ok = false; // damaged stream
        if (got > 0) pcm.bytes.insert(pcm.bytes.end(), chunk, chunk + got);
    }
    ov_clear(&file);
    return ok && !pcm.bytes.empty();
}

// Any WAV SDL reads, converted to signed 16-bit with one or two channels.
bool decodeWav(const std::string& path, DecodedSound& pcm) {
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &data, &length)) return false;
    int channels = format.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    bool ok = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS,
                                channels, format.freq) >= 0;
    if (ok) {
        // SDL converts in place, so the buffer must hold the largest intermediate size: with
        // len_mult 2, 1000 bytes need 2000.
        pcm.bytes.resize(size_t(length) * std::max(1, cvt.len_mult));
        std::copy(data, data + length, pcm.bytes.begin());
        cvt.buf = reinterpret_cast<Uint8*>(pcm.bytes.data());
        cvt.len = int(length);
        ok = cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0;
        // len_cvt is set only by a conversion; without one the length read stands.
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
    // Two bytes a sample: stereo frames take 4 bytes, so 4098 bytes become 4096.
    size_t frame = size_t(sound.channels) * 2;
    sound.bytes.resize(sound.bytes.size() - sound.bytes.size() % frame);
    return !sound.bytes.empty();
}
} // namespace

bool decodeSoundFile(const std::string& path, DecodedSound& sound) {
    // A Vorbis attempt that fails midway leaves bytes behind, hence the reset before WAV.
    bool ok = decodeVorbis(path, sound) || (sound = DecodedSound{}, decodeWav(path, sound));
    return ok && keepWholeFrames(sound);
}
