#include "platform/sound.h"

#include "platform/files.h"
#include "platform/posix/release.h"
#include "platform/sdl2/sdl_sound.h"
#include "platform/sdl2/sdl_sound_decode.h"
#include "platform/sdl2/sdl_sound_stream.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

// A mixer of our own on one SDL audio device: a voice per sound, mixed on
// SDL's audio thread (sound_mix.cpp). Ogg Vorbis files are streamed from the
// file (sdl_sound_stream.h); other sounds are decoded whole into 16-bit PCM
// when loaded (sdl_sound_decode.h). Its fixed cost is the device's thread,
// the device watch's thread (asleep while the device stands) and one buffer
// of float frames.
//
// The voices are guarded by a lock of our own, not SDL's device lock, so that
// the device can go away and be opened again without the main thread or the
// feeder touching SDL: while it is away the mix does not run, the voices keep
// their state, and the mix takes them up where they stood once it is back.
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
    bool open = false;           // soundInit succeeded; the main thread's
    int rate = soundDeviceRate;  // the device's frames per second, kept across reopens
    std::mutex voicesLock;       // soundDeviceLock: held by the mix while it runs
    std::vector<Voice*> voices;  // the mix's list, under voicesLock
    std::map<int, Sound> sounds; // the main thread's
    int nextHandle = firstHandle;
};
Mixer mixer;
std::string deviceName; // "": the default device

// The device watch: a thread that notices the device going away (unplugged,
// the sound server stopped or restarted) and opens it again once it is back.
// Between soundInit and shutDown only this thread calls SDL's audio functions.
// While the device stands it sleeps until SDL tells of a device removed or
// added (an event watch, called on SDL's own thread); while the device is
// away, or the default stands in for the chosen one, it looks every period.
constexpr auto watchPeriod = std::chrono::milliseconds(250);
struct DeviceWatch {
    SDL_AudioDeviceID device = 0; // 0 while away
    bool standIn = false;         // the default device, while the chosen one is away
    std::string driver;           // the audio driver the device was first opened with
    std::mutex stopLock;
    std::condition_variable stopWake;
    bool stopping = false; // under stopLock
    bool news = false;     // under stopLock: SDL told of a device removed or added
    std::thread thread;
};
DeviceWatch watch;

Sound* findSound(int sound) {
    if (!mixer.open) return nullptr;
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
    std::lock_guard<std::mutex> hold(mixer.voicesLock);
    soundMix(mixer.voices, out, frames);
}

const char* shownName() {
    return deviceName.empty() ? "default" : deviceName.c_str();
}

// name "": the default device. The rate is asked for once; a reopened device
// keeps the one the voices were made for, SDL converting if need be.
SDL_AudioDeviceID openDevice(const std::string& name, bool anyRate) {
    SDL_AudioSpec want{}, have{};
    want.freq = mixer.rate;
    want.format = AUDIO_F32SYS;
    want.channels = soundDeviceChannels;
    want.samples = deviceFrames;
    want.callback = mixInto;
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have,
                            anyRate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    if (device && anyRate && have.freq > 0) mixer.rate = have.freq;
    return device;
}

// The chosen device, or the default while none is chosen; else the default
// as a stand-in. Paused devices play nothing: each starts at once.
void openChosen() {
    watch.device = openDevice(deviceName, false);
    watch.standIn = !watch.device && !deviceName.empty();
    if (watch.standIn) watch.device = openDevice("", false);
    if (watch.device) SDL_PauseAudioDevice(watch.device, 0);
}

bool chosenListed() {
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0); name && deviceName == name)
            return true;
    return false;
}

void tellReopened() {
    if (!watch.device) return;
    if (watch.standIn)
        std::fprintf(stderr,
                     "sound: device '%s' is not back; music and effects use the default until it "
                     "is\n",
                     shownName());
    else
        std::fprintf(stderr, "sound: device '%s' is back\n", shownName());
}

// The driver's connection went with the device (a sound server's), so the
// driver starts afresh, the same one only: another (a bare ALSA card, the
// dummy) is no return of the device.
void reopenDevice() {
    if (SDL_AudioInit(watch.driver.c_str()) != 0) return;
    openChosen();
    tellReopened();
}

// The chosen device listed again while the default stands in (a sound
// server that made its devices after it let clients in): the music moves to
// it. A device opens paused, so the two never both mix; the stand-in stays
// while the chosen one cannot be opened.
void returnToChosen() {
    if (!chosenListed()) return;
    SDL_AudioDeviceID chosen = openDevice(deviceName, false);
    if (!chosen) return;
    SDL_CloseAudioDevice(watch.device);
    watch.device = chosen;
    watch.standIn = false;
    SDL_PauseAudioDevice(chosen, 0);
    tellReopened();
}

// On the thread that pushes the event (SDL's audio or hot-plug thread); the
// watch's own lock is never held across a call into SDL, so this cannot wait
// on the watch while the watch waits on SDL.
int deviceNews(void*, SDL_Event* event) {
    if ((event->type == SDL_AUDIODEVICEREMOVED || event->type == SDL_AUDIODEVICEADDED) &&
        !event->adevice.iscapture) {
        {
            std::lock_guard<std::mutex> lock(watch.stopLock);
            watch.news = true;
        }
        watch.stopWake.notify_all();
    }
    return 1;
}

// Until SDL's news, or one period at most while looking; false once the
// watch is to stop.
bool watchWait(bool looking) {
    std::unique_lock<std::mutex> lock(watch.stopLock);
    auto woken = [] { return watch.stopping || watch.news; };
    if (looking)
        watch.stopWake.wait_for(lock, watchPeriod, woken);
    else
        watch.stopWake.wait(lock, woken);
    watch.news = false;
    return !watch.stopping;
}

void watchDevice() {
    pthread_setname_np(pthread_self(), "sound watch");
    while (watchWait(!watch.device || watch.standIn)) {
        if (watch.device && SDL_GetAudioDeviceStatus(watch.device) != SDL_AUDIO_STOPPED) {
            if (watch.standIn) returnToChosen();
            continue;
        }
        if (watch.device) {
            std::fprintf(stderr, "sound: device '%s' went away; the music waits for it\n",
                         shownName());
            SDL_CloseAudioDevice(watch.device);
            watch.device = 0;
        }
        reopenDevice();
    }
}

void stopWatch() {
    if (!watch.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(watch.stopLock);
        watch.stopping = true;
    }
    watch.stopWake.notify_all();
    watch.thread.join();
    watch.stopping = false;
}

void shutDown() {
    if (!mixer.open) return;
    SDL_DelEventWatch(deviceNews, nullptr);
    stopWatch();
    streamFeederStop();
    if (watch.device) SDL_CloseAudioDevice(watch.device); // the disk writer completes its file here
    watch.device = 0;
    watch.standIn = false;
    for (auto& [number, sound] : mixer.sounds)
        streamDelete(sound.stream);
    mixer.sounds.clear();
    mixer.voices.clear();
    mixer.open = false;
    mixer.rate = soundDeviceRate;
    mixer.nextHandle = firstHandle;
}
} // namespace

void soundDeviceLock() {
    mixer.voicesLock.lock();
}

void soundDeviceUnlock() {
    mixer.voicesLock.unlock();
}

void soundSelectDevice(const std::string& name) {
    deviceName = soundDeviceKnown(name) ? name : "";
    if (!name.empty() && deviceName.empty())
        std::fprintf(stderr, "sound: no sound device '%s'; music and effects use the default\n",
                     name.c_str());
}

bool soundInit() {
    if (mixer.open) return true;
    SDL_AudioDeviceID device = soundAudioInit() ? openDevice(deviceName, true) : 0;
    if (!device) {
        std::fprintf(stderr, "sound: cannot open device '%s': %s; the show runs silent\n",
                     shownName(), SDL_GetError());
        return false;
    }
    watch.device = device;
    const char* driver = SDL_GetCurrentAudioDriver();
    watch.driver = driver ? driver : "";
    mixer.open = true;
    SDL_PauseAudioDevice(device, 0); // mixes silence until a sound plays
    processOnExit(shutDown);
    // The audio subsystem holds SDL's events up, so the watch stays
    // registered while displays come and go.
    SDL_AddEventWatch(deviceNews, nullptr);
    try {
        watch.thread = std::thread(watchDevice);
    } catch (const std::system_error&) {
        std::fprintf(stderr, "sound: no thread to watch the device; a lost device stays lost\n");
    }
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
    if (!mixer.open || sound == 0 || sound < -1) return 0;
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
    if (!mixer.open) return;
    if (sound == -1) {
        for (auto& [number, s] : mixer.sounds)
            stopSound(s);
        return;
    }
    if (Sound* s = findSound(sound)) stopSound(*s);
}
