#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The mixer's voices, shared by the sound facility (sound.cpp), its streamed
// tracks (sound_stream.cpp) and the mix that SDL's audio thread runs
// (sound_mix.cpp). Every field of a Voice that the mix reads or writes is
// touched elsewhere only under soundDeviceLock: SDL holds the same lock while
// it runs the mix.

// Frames a streamed track decoded ahead of the mix, fed by the feeder thread.
struct VoiceRing {
    // capacity frames, interleaved; left uninitialised, so that its pages are
    // taken only as the feeder first writes them: a track never played costs
    // none (a stereo track's ring is large enough to be a mapping of its own)
    std::unique_ptr<int16_t[]> pcm;
    long capacity = 0;    // frames
    long readAt = 0;      // next frame the mix takes
    long count = 0;       // frames waiting
    bool drained = false; // nothing more comes: the track's end without loop
};

struct Voice {
    std::vector<char> pcm; // 16-bit PCM, interleaved: the whole sound, or a streamed head
    int channels = 1;      // 1 or 2
    double step = 1.0;     // the sound's frames per device frame
    bool streamed = false; // after pcm, the frames come from ring
    VoiceRing ring;
    // The mix's position, set by voiceStart.
    bool playing = false;
    bool loop = false;          // pcm's first frame follows its last (whole sounds only)
    long long at = 0;           // next frame of pcm
    float prev[2]{}, next[2]{}; // the frames either side of the output position
    double frac = 0;            // the output position past prev, in frames of the sound
    bool ending = false;        // past the last frame: next is the silence after it
    float gain = 1;             // amplitude now; moves to target over one mix
    float target = 1;
};

constexpr int soundDeviceRate = 44100; // asked for; the device may choose its own
constexpr int soundDeviceChannels = 2;

// From the start, at the target gain; the caller holds the device lock.
void voiceStart(Voice& voice, bool loop);
// Adds the playing voices into out (frames stereo float frames, zeroed by the
// caller); a voice that meets its end stops. On SDL's audio thread.
void soundMix(std::vector<Voice*>& voices, float* out, int frames);

// SDL's audio subsystem, started once with the program's name for the sound
// server; false: no audio driver works (SDL_GetError says why).
bool soundAudioInit();
void soundDeviceLock(); // nothing while no device is open
void soundDeviceUnlock();
