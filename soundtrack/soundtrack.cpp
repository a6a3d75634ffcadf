/*
 * Plays the talk's looped music and crossfades between tracks as the movie reaches their frames.
 * createCueList empties the table and registration fills it with loaded, muted tracks. Each
 * soundtrackStep then looks for a cue at show.currentFrame and moves the fade on by one step; the
 * crossfade record carries a cue change from the first half to the second.
 */
#include "soundtrack/soundtrack.h"

#include <array>
#include <cmath>

#include "platform/sound.h"
#include "show/show_state.h"
#include "show/talk.h"

Crossfade crossfade;

namespace {
constexpr int facilityChosen = -1; // soundLoad picks the handle
constexpr bool looped = true;
// A fade to volume 30 takes about 30000 steps.
constexpr float fadeStep = 0.001f; // level per tick, 32-bit float

std::array<MusicCue, maxMusicCues> cueList;
int cueCount = 0;

// A cue matches its own frame; frame 0 also matches a currentFrame at or below 0.
bool cueMatches(const MusicCue& cue) {
    if (cue.frame == show.currentFrame) return true;
    return show.currentFrame <= 0 && cue.frame == 0;
}

void selectCue() {
    for (int i = 0; i < cueCount; ++i) {
        const MusicCue& cue = cueList[i];
        if (!cueMatches(cue)) continue;
        // Staying on a cue's frame, as during a hold, must not start its fade again.
        if (cue.sound == crossfade.fadeInSound) return;
        crossfade.fadeStage = FadeStage::due;
        crossfade.fadeInSound = cue.sound;
        // The factor is read at the cue change: volume 30 at factor 0.1 gives a target of 3.
        crossfade.fadeTarget = cue.volume * show.musicLevelFactor;
        return;
    }
}

// Volumes are the levels rounded down; the outgoing track takes what the
// incoming one lacks of its target, so the two add up to the target.
void fadeOneStep() {
    crossfade.fadeLevel = crossfade.fadeLevel + fadeStep;
    soundSetVolume(crossfade.fadeInSound, int(std::floor(crossfade.fadeLevel)));
    if (!soundExists(crossfade.fadeOutSound)) return;
    float rest = crossfade.fadeTarget - crossfade.fadeLevel;
    soundSetVolume(crossfade.fadeOutSound, int(std::floor(rest)));
}

void completeFade() {
    if (soundExists(crossfade.fadeOutSound)) soundStop(crossfade.fadeOutSound);
    crossfade.fadeStage = FadeStage::idle;
    // The track that has faded in becomes the outgoing one of the next change; fadeInSound keeps
    // it too, so selectCue still recognises it.
    crossfade.fadeOutSound = crossfade.fadeInSound;
    crossfade.fadeLevel = 0;
}

void crossfadeStep() {
    if (crossfade.fadeStage == FadeStage::due) {
        crossfade.fadeStage = FadeStage::running;
        soundPlay(crossfade.fadeInSound, looped);
        // The track starts in this tick; its level first rises in the next.
        return;
    }
    if (crossfade.fadeStage != FadeStage::running) return;
    if (crossfade.fadeTarget > crossfade.fadeLevel)
        fadeOneStep();
    else
        completeFade();
}

} // namespace

void createCueList() {
    cueCount = 0;
    crossfade = Crossfade{};
}

void registerMusicCue(int frame, const std::string& path, float volume) {
    int sound = soundLoad(facilityChosen, path);
    // A track without a handle gets no cue, so the music before it plays on past this frame.
    if (sound == 0) return;
    if (cueCount >= maxMusicCues) return; // the track stays loaded, never played
    soundSetVolume(sound, 0);
    cueList[cueCount++] = MusicCue{frame, sound, volume};
}

void registerTalkMusicCues() {
    for (const TalkCue& cue : talk.music)
        registerMusicCue(cue.frame, cue.file, float(cue.volume));
}

std::vector<std::string> talkMusicPaths() {
    std::vector<std::string> paths;
    for (const TalkCue& cue : talk.music)
        paths.push_back(cue.file);
    return paths;
}

int musicCueCount() {
    return cueCount;
}
const MusicCue& musicCue(int index) {
    // Static, so the returned reference outlives the call.
    static const MusicCue noCue{0, 0, 0};
    if (index < 0 || index >= cueCount) return noCue;
    return cueList[index];
}

void soundtrackStep() {
    // Selecting first lets a new cue's track start in the same tick.
    selectCue();
    crossfadeStep();
}

void soundtrackRestart() {
    // Forgetting the current track lets selectCue take its cue again.
    crossfade.fadeInSound = 0;
    crossfade.fadeOutSound = 0;
    crossfade.fadeStage = FadeStage::idle;
}
