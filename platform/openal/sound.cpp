#include "platform/sound.h"

#include "platform/files.h"
#include "platform/posix/release.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// OpenAL Soft: one buffer and one source per sound. Sounds are decoded whole
// into 16-bit PCM when loaded (Ogg Vorbis with libvorbisfile, WAV with SDL).
//
// Loudness curve, shared with the movie player's volume: volume v (0-100)
// scales the amplitude by (v / 100)^3; 0 is silent, 100 full level.
namespace {
constexpr int firstHandle = 1000; // handles the mixer picks; fixed numbers lie below

struct Sound {
    ALuint buffer = 0;
    ALuint source = 0;
};

struct Mixer {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::map<int, Sound> sounds;
    int nextHandle = firstHandle;
};
Mixer mixer;

struct Pcm {
    std::vector<char> bytes;
    ALenum format = 0;
    int rate = 0;
};

Sound* findSound(int sound) {
    if (!mixer.context) return nullptr;
    auto it = mixer.sounds.find(sound);
    return it == mixer.sounds.end() ? nullptr : &it->second;
}

bool decodeVorbis(const std::string& path, Pcm& pcm) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    vorbis_info* info = ov_info(&file, -1);
    bool ok = info && (info->channels == 1 || info->channels == 2);
    if (ok) {
        pcm.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        pcm.rate = int(info->rate);
    }
    char chunk[16384];
    int section = 0;
    while (ok) {
        long got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0 && got != OV_HOLE) ok = false; // damaged stream
        if (got > 0) pcm.bytes.insert(pcm.bytes.end(), chunk, chunk + got);
    }
    ov_clear(&file);
    return ok && !pcm.bytes.empty();
}

// Any WAV SDL reads, converted to signed 16-bit with one or two channels.
bool decodeWav(const std::string& path, Pcm& pcm) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) return false;
    int channels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    bool ok = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels,
                                spec.freq) >= 0;
    if (ok) {
        pcm.bytes.resize(size_t(length) * std::max(1, cvt.len_mult));
        std::copy(data, data + length, pcm.bytes.begin());
        cvt.buf = reinterpret_cast<Uint8*>(pcm.bytes.data());
        cvt.len = int(length);
        ok = cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0;
        pcm.bytes.resize(cvt.needed ? size_t(cvt.len_cvt) : length);
        pcm.format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        pcm.rate = spec.freq;
    }
    SDL_FreeWAV(data);
    return ok && !pcm.bytes.empty();
}

bool decode(const std::string& path, Pcm& pcm) {
    return decodeVorbis(path, pcm) || (pcm = Pcm{}, decodeWav(path, pcm));
}

void deleteSound(Sound& s) {
    alSourceStop(s.source);
    alDeleteSources(1, &s.source);
    alDeleteBuffers(1, &s.buffer);
}

int pickHandle() {
    while (mixer.sounds.count(mixer.nextHandle) || mixer.nextHandle == 0 || mixer.nextHandle == -1)
        ++mixer.nextHandle;
    return mixer.nextHandle++;
}

void shutDown() {
    if (!mixer.context) return;
    for (auto& [number, sound] : mixer.sounds)
        deleteSound(sound);
    mixer.sounds.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mixer.context);
    alcCloseDevice(mixer.device); // the wave-file writer completes its file here
    mixer.context = nullptr;
    mixer.device = nullptr;
}
} // namespace

bool soundInit() {
    if (mixer.context) return true;
    mixer.device = alcOpenDevice(nullptr);
    if (!mixer.device) return false;
    mixer.context = alcCreateContext(mixer.device, nullptr);
    if (!mixer.context || !alcMakeContextCurrent(mixer.context)) {
        if (mixer.context) alcDestroyContext(mixer.context);
        alcCloseDevice(mixer.device);
        mixer = Mixer{};
        return false;
    }
    processOnExit(shutDown);
    return true;
}

int soundLoad(int sound, const std::string& path) {
    if (!mixer.context || sound == 0 || sound < -1) return 0;
    Pcm pcm;
    if (!decode(fileNativePath(path), pcm)) return 0;
    Sound s;
    alGetError();
    alGenBuffers(1, &s.buffer);
    alBufferData(s.buffer, pcm.format, pcm.bytes.data(), ALsizei(pcm.bytes.size()), pcm.rate);
    alGenSources(1, &s.source);
    alSourcei(s.source, AL_BUFFER, ALint(s.buffer));
    if (alGetError() != AL_NO_ERROR) {
        deleteSound(s);
        return 0;
    }
    int number = sound == -1 ? pickHandle() : sound;
    if (Sound* old = findSound(number)) deleteSound(*old);
    mixer.sounds[number] = s;
    return number;
}

void soundSetVolume(int sound, int volume) {
    Sound* s = findSound(sound);
    if (!s) return;
    float level = float(std::clamp(volume, 0, 100)) / 100.0f;
    alSourcef(s->source, AL_GAIN, level * level * level);
}

void soundPlay(int sound, bool loop) {
    Sound* s = findSound(sound);
    if (!s) return;
    alSourceStop(s->source);
    alSourceRewind(s->source);
    alSourcei(s->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(s->source);
}

bool soundExists(int sound) {
    return findSound(sound) != nullptr;
}

bool soundPlaying(int sound) {
    Sound* s = findSound(sound);
    if (!s) return false;
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void soundStop(int sound) {
    if (!mixer.context) return;
    if (sound == -1) {
        for (auto& [number, s] : mixer.sounds)
            alSourceRewind(s.source); // stops and rewinds
        return;
    }
    if (Sound* s = findSound(sound)) alSourceRewind(s->source);
}
