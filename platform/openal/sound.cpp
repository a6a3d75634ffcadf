#include "platform/sound.h"

#include "platform/files.h"
#include "platform/openal/decode.h"
#include "platform/openal/stream.h"
#include "platform/posix/release.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

// OpenAL Soft: one source per sound. Ogg Vorbis files are streamed from the
// file through a queue of buffers (stream.h); other sounds are decoded whole
// into 16-bit PCM when loaded (decode.h), into one buffer.
//
// Loudness curve, shared with the movie player's volume: volume v (0-100)
// scales the amplitude by (v / 100)^3; 0 is silent, 100 full level.
namespace {
constexpr int firstHandle = 1000; // handles the mixer picks; fixed numbers lie below
// No sound here goes through an effect slot, so the context is made with no
// effect sends: the library allocates its voices (256, zeroed) when the context
// is made, each with room for every send, and the default two sends per voice
// held 0.8 MiB of them for nothing.
constexpr ALCint contextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

struct Sound {
    ALuint buffer = 0;
    ALuint source = 0;
    Stream* stream = nullptr; // null: the whole sound is in buffer
};

struct Mixer {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::map<int, Sound> sounds;
    int nextHandle = firstHandle;
};
Mixer mixer;
std::string deviceName; // "": the default device

Sound* findSound(int sound) {
    if (!mixer.context) return nullptr;
    auto it = mixer.sounds.find(sound);
    return it == mixer.sounds.end() ? nullptr : &it->second;
}

void deleteSound(Sound& s) {
    streamDelete(s.stream);
    alSourceStop(s.source);
    alDeleteSources(1, &s.source);
    alDeleteBuffers(1, &s.buffer);
}

int pickHandle() {
    while (mixer.sounds.count(mixer.nextHandle) || mixer.nextHandle == 0 || mixer.nextHandle == -1)
        ++mixer.nextHandle;
    return mixer.nextHandle++;
}

void stopSound(Sound& s) {
    if (s.stream)
        streamStop(s.stream);
    else
        alSourceRewind(s.source); // stops and rewinds
}

void shutDown() {
    if (!mixer.context) return;
    streamFeederStop();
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

void soundSelectDevice(const std::string& name) {
    deviceName = soundDeviceKnown(name) ? name : "";
    if (!name.empty() && deviceName.empty())
        std::fprintf(stderr, "sound: no sound device '%s'; music and effects use the default\n",
                     name.c_str());
}

bool soundInit() {
    if (mixer.context) return true;
    mixer.device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!mixer.device) {
        std::fprintf(stderr, "sound: cannot open device '%s': %s; the show runs silent\n",
                     deviceName.empty() ? "default" : deviceName.c_str(),
                     alcGetString(nullptr, alcGetError(nullptr)));
        return false;
    }
    mixer.context = alcCreateContext(mixer.device, contextAttributes);
    if (!mixer.context || !alcMakeContextCurrent(mixer.context)) {
        std::fprintf(stderr, "sound: cannot use device '%s': %s; the show runs silent\n",
                     deviceName.empty() ? "default" : deviceName.c_str(),
                     alcGetString(mixer.device, alcGetError(mixer.device)));
        if (mixer.context) alcDestroyContext(mixer.context);
        alcCloseDevice(mixer.device);
        mixer = Mixer{};
        return false;
    }
    processOnExit(shutDown);
    return true;
}

namespace {
// The whole sound in one buffer on the source.
bool loadWhole(Sound& s, const std::string& nativePath) {
    DecodedSound pcm;
    if (!decodeSoundFile(nativePath, pcm)) return false;
    ALenum format = pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alGetError();
    alGenBuffers(1, &s.buffer);
    alBufferData(s.buffer, format, pcm.bytes.data(), ALsizei(pcm.bytes.size()), pcm.rate);
    alSourcei(s.source, AL_BUFFER, ALint(s.buffer));
    return alGetError() == AL_NO_ERROR;
}
} // namespace

int soundLoad(int sound, const std::string& path) {
    if (!mixer.context || sound == 0 || sound < -1) return 0;
    const std::string nativePath = fileNativePath(path);
    Sound s;
    alGenSources(1, &s.source);
    s.stream = streamLoad(nativePath, s.source);
    if (!s.stream && !loadWhole(s, nativePath)) {
        std::fprintf(stderr, "sound: cannot load '%s': %s\n", path.c_str(),
                     decodeProblem(nativePath).c_str());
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
    if (s->stream) {
        streamPlay(s->stream, loop);
        return;
    }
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
    if (s->stream) return streamPlaying(s->stream);
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void soundStop(int sound) {
    if (!mixer.context) return;
    if (sound == -1) {
        for (auto& [number, s] : mixer.sounds)
            stopSound(s);
        return;
    }
    if (Sound* s = findSound(sound)) stopSound(*s);
}
