#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Background music: cues tie a looped track to a main-movie frame; a cue that
// fires crossfades its track in over the one before. Main thread only.

struct MusicCue {
    int32_t frame; // main-movie frame at which the cue fires
    int32_t sound; // handle of the loaded track; never 0, never -1
    float volume;  // 0-100, before musicLevelFactor
};

// The crossfade between the incoming and the outgoing track. A sound handle
// of 0 means none: every sound operation on 0 does nothing.
struct Crossfade {
    int32_t fadeStage = 2;    // 0 new track due to start, 1 fade running, 2 idle
    int32_t fadeInSound = 0;  // track being (or last) faded in
    int32_t fadeOutSound = 0; // track being faded out
    float fadeTarget = 0;     // level the incoming track fades up to
    float fadeLevel = 0;      // current level of the incoming track during a fade
};

extern Crossfade crossfade; // reset at start-up; the kiosk restart resets the fades' sounds

constexpr int maxMusicCues = 16; // a talk file with more is refused

void createCueList(); // empty; crossfade idle with no tracks
// Loads the track under a handle of the sound facility's choosing, silent, and
// appends a cue; a track that cannot be loaded adds no cue.
void registerMusicCue(int frame, const std::string& path, float volume);
void registerTalkMusicCues();              // the talk's cues (show/talk.h), in order
std::vector<std::string> talkMusicPaths(); // their tracks, in cue order
int musicCueCount();
const MusicCue& musicCue(int index); // registration order; outside: frame, sound and volume 0

// Once per tick, after the hold step: start the cue of currentFrame, then one
// crossfade step.
void soundtrackStep();
