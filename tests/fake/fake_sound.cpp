/*
 * Keeps sounds as records of what was asked of them, with no audio behind it. soundInit decides
 * whether the facility is ready; until it succeeds, loads return 0 and calls on a sound find
 * nothing. Calls are logged and change the record, and tests read the records directly, whether
 * the facility is ready or not. A sound does not end by itself, since no clock is consulted.
 */
#include <algorithm>
#include <map>

#include "platform/sound.h"
#include "platform/syssound.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
// First number given to sounds loaded with -1, counting up from here.
constexpr int firstChosenHandle = 100;
std::map<int, fake::SoundRecord> sounds;
const fake::SoundRecord noSound;
int nextHandle = firstChosenHandle;
bool soundReady = false;
std::vector<std::string> systemSounds;

using fake::internal::record;

fake::SoundRecord* findSound(int number) {
    if (!soundReady) return nullptr;
    auto found = sounds.find(number);
    if (found == sounds.end()) return nullptr;
    return &found->second;
}

std::string args(int a) {
    return " " + std::to_string(a);
}
} // namespace

namespace fake {
namespace internal {
void resetSounds() {
    sounds.clear();
    nextHandle = firstChosenHandle;
    soundReady = false;
    systemSounds.clear();
}
} // namespace internal

const SoundRecord& sound(int number) {
    auto found = sounds.find(number);
    return found == sounds.end() ? noSound : found->second;
}

// With the same path loaded more than once the lowest number wins. 0 can mean not found because
// soundLoad never uses it as a number.
int soundByPath(const std::string& path) {
    for (const auto& [number, s] : sounds)
        if (s.path == path) return number;
    return 0;
}

std::vector<int> soundsPlaying() {
    std::vector<int> playing;
    for (const auto& [number, s] : sounds)
        if (s.playing) playing.push_back(number);
    return playing;
}

const std::vector<std::string>& systemSoundsPlayed() {
    return systemSounds;
}
} // namespace fake

void soundSelectDevice(const std::string& name) {
    record("soundSelectDevice " + name);
}

std::vector<std::string> soundDeviceNames() {
    return {"Fake Speakers", "Fake Headphones"};
}

bool soundDeviceKnown(const std::string& name) {
    return name == "Fake Speakers" || name == "Fake Headphones";
}

bool soundProbe(const std::string& path, double& seconds) {
    record("soundProbe " + path);
    if (fake::failures().loads.count(path)) return false;
    seconds = 60;
    return true;
}

bool soundInit() {
    record("soundInit");
    // A later soundInit that fails puts existing sounds out of reach of findSound, though their
    // records remain.
    soundReady = !fake::failures().soundInit;
    return soundReady;
}

int soundLoad(int sound, const std::string& path) {
    record("soundLoad" + args(sound) + " " + path);
    if (!soundReady || sound == 0 || fake::failures().loads.count(path)) return 0;
    // The handle advances only for loads that get this far, so failed ones leave no gaps.
    int number = sound == -1 ? nextHandle++ : sound;
    fake::SoundRecord s;
    s.exists = true;
    s.path = path;
    // Loading onto a number in use replaces the record, so its counts and playing state start
    // afresh.
    sounds[number] = s;
    return number;
}

void soundSetVolume(int sound, int volume) {
    record("soundSetVolume" + args(sound) + args(volume));
    fake::SoundRecord* s = findSound(sound);
    if (!s) return;
    // The record holds the clamped value, 100 for a request of 120, while the log shows the 120.
    s->volume = std::clamp(volume, 0, 100);
    s->volumeCalls++;
}

void soundPlay(int sound, bool loop) {
    record("soundPlay" + args(sound) + args(loop ? 1 : 0));
    fake::SoundRecord* s = findSound(sound);
    if (!s) return;
    s->playing = true;
    s->loop = loop;
    s->playCount++;
}

bool soundExists(int sound) {
    return findSound(sound) != nullptr;
}

bool soundPlaying(int sound) {
    fake::SoundRecord* s = findSound(sound);
    return s && s->playing;
}

void soundStop(int sound) {
    record("soundStop" + args(sound));
    if (!soundReady) return;
    for (auto& [number, s] : sounds) {
        // -1 stops every sound; otherwise only the one with that number.
        if (sound != -1 && number != sound) continue;
        // Stopping a silent sound is not counted, so stopCount tells how often playback was really
        // cut off.
        if (s.playing) s.stopCount++;
        s.playing = false;
    }
}

void systemSoundPlay(const std::string& wavPath) {
    record("systemSoundPlay " + wavPath);
    systemSounds.push_back(wavPath);
}
