#pragma once
#include <array>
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

constexpr int maxMusicCues = 16; // a talk file with more is refused

enum class FadeStage : int32_t {
    due,     // the new track is due to start
    running, // the fade runs
    idle,
};

// The crossfade between the incoming and the outgoing track. A sound handle
// of 0 means none: every sound operation on 0 does nothing.
struct Crossfade {
    FadeStage fadeStage = FadeStage::idle;
    int32_t fadeInSound = 0;  // track being (or last) faded in
    int32_t fadeOutSound = 0; // track being faded out
    float fadeTarget = 0;     // level the incoming track fades up to
    float fadeLevel = 0;      // current level of the incoming track during a fade
    // Paced loop only: the fade runs on ShowClock from this moment and level.
    int32_t fadeStartAt = 0;
    float fadeStartLevel = 0;
    // Tracks whose fade-in a later cue cut short: they fall silent along the
    // running fade, from the volume each had when the last cue came, and are
    // stopped with the outgoing track.
    std::array<int32_t, maxMusicCues> fadeDropSounds{};
    std::array<int32_t, maxMusicCues> fadeDropFrom{}; // volumes 0-100
    int32_t fadeDropCount = 0;
    float fadeDropStartLevel = 0; // fadeLevel when the last cue came
};

extern Crossfade crossfade; // written here only; reset at start-up and by soundtrackRestart

void createCueList(); // empty; crossfade idle with no tracks
// Loads the track under a handle of the sound facility's choosing, silent, and
// appends a cue; a track that cannot be loaded adds no cue.
void registerMusicCue(int frame, const std::string& path, float volume);
void registerTalkMusicCues();              // the talk's cues (talk/talk.h), in order
std::vector<std::string> talkMusicPaths(); // their tracks, in cue order
int musicCueCount();
const MusicCue& musicCue(int index); // registration order; outside: frame, sound and volume 0

// Once per tick, after the hold step: start the cue of currentFrame, then one
// crossfade step. Unpaced, a step raises the level by a fixed amount; with a
// tick rate (options.tickRate) a fade from silence lasts talk.crossfadeSeconds
// whatever the rate.
void soundtrackStep();
// Milliseconds until the soundtrack has a step to take: 0 while a fade runs
// or is due, -1 while idle (the next cue comes with a new currentFrame).
int soundtrackDueIn();
// The kiosk restart: no fade running and no track counted as faded in or out,
// so the cue of frame 0 starts its track again; the tracks keep their volumes.
void soundtrackRestart();
