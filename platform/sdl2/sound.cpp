#include "platform/sound.h"

#include "platform/files.h"
#include "platform/posix/release.h"
#include "platform/sdl2/sdl_sound.h"
#include "platform/sdl2/sdl_sound_decode.h"
#include "platform/sdl2/sdl_sound_stream.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

// A mixer of our own on one SDL audio device: a voice per sound, mixed on
// SDL's audio thread (sound_mix.cpp). Ogg Vorbis files are streamed from the
// file (sdl_sound_stream.h); other sounds are decoded whole into 16-bit PCM
// when loaded (sdl_sound_decode.h). Its fixed cost is the device's thread and
// one buffer of float frames.
//
// Loudness curve, shared with the movie player's volume: volume v (0-100)
// scales the amplitude by (v / 100)^3; 0 is silent, 100 full level.
namespace {
constexpr int firstHandle = 1000;  // handles the mixer picks; fixed numbers lie below
constexpr int deviceFrames = 1024; // frames per mix: 23 ms at 44.1 kHz

struct Sound {
    std::unique_ptr<Voice> whole; // a sound decoded whole
    Stream* stream = nullptr;     // or a streamed one
    Voice* voice = nullptr;       // either's, on the mix's list
};

struct Mixer {
    SDL_AudioDeviceID device = 0;
    int rate = soundDeviceRate;  // the device's frames per second
    std::vector<Voice*> voices;  // the mix's list, under the device lock
    std::map<int, Sound> sounds; // the main thread's
    int nextHandle = firstHandle;
};
Mixer mixer;
std::string deviceName; // "": the default device

Sound* findSound(int sound) {
    if (!mixer.device) return nullptr;
    auto it = mixer.sounds.find(sound);
    return it == mixer.sounds.end() ? nullptr : &it->second;
}

void deleteSound(Sound& s) {
    soundDeviceLock();
    auto& list = mixer.voices;
    list.erase(std::remove(list.begin(), list.end(), s.voice), list.end());
    soundDeviceUnlock();
    streamDelete(s.stream);
    s = Sound{};
}

int pickHandle() {
    while (mixer.sounds.count(mixer.nextHandle) || mixer.nextHandle == 0 || mixer.nextHandle == -1)
        ++mixer.nextHandle;
    return mixer.nextHandle++;
}

// A stopped stream's feeder stops filling its ring; the next play starts it
// from the head again.
void stopSound(Sound& s) {
    soundDeviceLock();
    s.voice->playing = false;
    soundDeviceUnlock();
}

void mixInto(void*, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = bytes / int(sizeof(float) * soundDeviceChannels);
    std::fill(out, out + frames * soundDeviceChannels, 0.0f);
    soundMix(mixer.voices, out, frames);
}

void shutDown() {
    if (!mixer.device) return;
    streamFeederStop();
    SDL_CloseAudioDevice(mixer.device); // the disk writer completes its file here
    for (auto& [number, sound] : mixer.sounds)
        streamDelete(sound.stream);
    mixer = Mixer{};
}

const char* shownName() {
    return deviceName.empty() ? "default" : deviceName.c_str();
}
} // namespace

void soundDeviceLock() {
    if (mixer.device) SDL_LockAudioDevice(mixer.device);
}

void soundDeviceUnlock() {
    if (mixer.device) SDL_UnlockAudioDevice(mixer.device);
}

void soundSelectDevice(const std::string& name) {
    deviceName = soundDeviceKnown(name) ? name : "";
    if (!name.empty() && deviceName.empty())
        std::fprintf(stderr, "sound: no sound device '%s'; music and effects use the default\n",
                     name.c_str());
}

bool soundInit() {
    if (mixer.device) return true;
    SDL_AudioSpec want{}, have{};
    want.freq = soundDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = soundDeviceChannels;
    want.samples = deviceFrames;
    want.callback = mixInto;
    SDL_AudioDeviceID device = 0;
    if (soundAudioInit())
        device = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want,
                                     &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) {
        std::fprintf(stderr, "sound: cannot open device '%s': %s; the show runs silent\n",
                     shownName(), SDL_GetError());
        return false;
    }
    mixer.device = device;
    mixer.rate = have.freq > 0 ? have.freq : soundDeviceRate;
    SDL_PauseAudioDevice(device, 0); // mixes silence until a sound plays
    processOnExit(shutDown);
    return true;
}

namespace {
bool loadWhole(Sound& s, const std::string& nativePath) {
    DecodedSound pcm;
    if (!decodeSoundFile(nativePath, pcm)) return false;
    s.whole = std::make_unique<Voice>();
    s.whole->channels = pcm.channels;
    s.whole->step = double(pcm.rate) / double(mixer.rate);
    s.whole->pcm = std::move(pcm.bytes);
    s.voice = s.whole.get();
    return true;
}
} // namespace

int soundLoad(int sound, const std::string& path) {
    if (!mixer.device || sound == 0 || sound < -1) return 0;
    const std::string nativePath = fileNativePath(path);
    Sound s;
    s.stream = streamLoad(nativePath, mixer.rate);
    s.voice = streamVoice(s.stream);
    if (!s.stream && !loadWhole(s, nativePath)) {
        std::fprintf(stderr, "sound: cannot load '%s': %s\n", path.c_str(),
                     decodeProblem(nativePath).c_str());
        return 0;
    }
    int number = sound == -1 ? pickHandle() : sound;
    if (Sound* old = findSound(number)) deleteSound(*old);
    soundDeviceLock();
    mixer.voices.push_back(s.voice);
    soundDeviceUnlock();
    mixer.sounds[number] = std::move(s);
    return number;
}

void soundSetVolume(int sound, int volume) {
    Sound* s = findSound(sound);
    if (!s) return;
    float level = float(std::clamp(volume, 0, 100)) / 100.0f;
    soundDeviceLock();
    s->voice->target = level * level * level;
    soundDeviceUnlock();
}

void soundPlay(int sound, bool loop) {
    Sound* s = findSound(sound);
    if (!s) return;
    if (s->stream) {
        streamPlay(s->stream, loop);
        return;
    }
    soundDeviceLock();
    voiceStart(*s->voice, loop);
    soundDeviceUnlock();
}

bool soundExists(int sound) {
    return findSound(sound) != nullptr;
}

bool soundPlaying(int sound) {
    Sound* s = findSound(sound);
    if (!s) return false;
    soundDeviceLock();
    bool playing = s->voice->playing;
    soundDeviceUnlock();
    return playing;
}

void soundStop(int sound) {
    if (!mixer.device) return;
    if (sound == -1) {
        for (auto& [number, s] : mixer.sounds)
            stopSound(s);
        return;
    }
    if (Sound* s = findSound(sound)) stopSound(*s);
}
