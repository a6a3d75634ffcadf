#include "soundtrack/soundtrack.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/clock.h"
#include "platform/sound.h"
#include "show/options.h"
#include "show/show_state.h"
#include "talk/talk.h"

Crossfade crossfade;

namespace {
constexpr int facilityChosen = -1; // soundLoad picks the handle
constexpr bool looped = true;
constexpr float fadeStep = 0.001f; // level per tick unpaced, 32-bit float
constexpr float msPerSecond = 1000;

std::array<MusicCue, maxMusicCues> cueList;
int cueCount = 0;

// A cue matches its own frame; frame 0 also matches a currentFrame at or below 0.
bool cueMatches(const MusicCue& cue) {
    if (cue.frame == show.currentFrame) return true;
    return show.currentFrame <= 0 && cue.frame == 0;
}

bool paced() {
    return options.tickRate > 0;
}

int dropIndexOf(int32_t sound) {
    for (int i = 0; i < crossfade.fadeDropCount; ++i)
        if (crossfade.fadeDropSounds[i] == sound) return i;
    return -1;
}

void forgetDrop(int index) {
    int last = --crossfade.fadeDropCount;
    crossfade.fadeDropSounds[index] = crossfade.fadeDropSounds[last];
    crossfade.fadeDropFrom[index] = crossfade.fadeDropFrom[last];
}

// The share of its volume a cut-short track keeps: 1 when the last cue came,
// 0 when the running fade completes.
float dropShare() {
    float span = crossfade.fadeTarget - crossfade.fadeDropStartLevel;
    if (span <= 0) return 0;
    return std::clamp((crossfade.fadeTarget - crossfade.fadeLevel) / span, 0.0f, 1.0f);
}

int dropVolume(int index) {
    return int(std::floor(float(crossfade.fadeDropFrom[index]) * dropShare()));
}

// A new cue comes while the track before it may still be fading in: that
// track joins the cut-short ones at the volume it reached, so that no track
// keeps playing beside the new one once its fade completes. The new cue's own
// track is faded in, not out, even when it was the outgoing one.
void cutShortFadeIn(int32_t newSound) {
    for (int i = 0; i < crossfade.fadeDropCount; ++i)
        crossfade.fadeDropFrom[i] = dropVolume(i);
    int32_t cut = crossfade.fadeInSound;
    bool fadingIn = cut != 0 && cut != crossfade.fadeOutSound && cut != newSound;
    if (fadingIn && dropIndexOf(cut) < 0 && crossfade.fadeDropCount < maxMusicCues) {
        crossfade.fadeDropSounds[crossfade.fadeDropCount] = cut;
        crossfade.fadeDropFrom[crossfade.fadeDropCount] = int(std::floor(crossfade.fadeLevel));
        ++crossfade.fadeDropCount;
    }
    int again = dropIndexOf(newSound);
    if (again >= 0) forgetDrop(again);
    if (newSound == crossfade.fadeOutSound) crossfade.fadeOutSound = 0;
    crossfade.fadeDropStartLevel = crossfade.fadeLevel;
}

void selectCue() {
    for (int i = 0; i < cueCount; ++i) {
        const MusicCue& cue = cueList[i];
        if (!cueMatches(cue)) continue;
        if (cue.sound == crossfade.fadeInSound) return;
        cutShortFadeIn(cue.sound);
        crossfade.fadeStage = FadeStage::due;
        crossfade.fadeInSound = cue.sound;
        crossfade.fadeTarget = cue.volume * show.musicLevelFactor;
        return;
    }
}

// Unpaced, a fixed step per tick. Paced, the level the clock has reached: a
// fade from silence to the target lasts the talk's crossfade, at any rate.
float nextLevel() {
    if (!paced()) return crossfade.fadeLevel + fadeStep;
    float seconds = talk.crossfadeSeconds;
    if (seconds <= 0) return crossfade.fadeTarget;
    float ms = float(clockSince(clockNow(), crossfade.fadeStartAt));
    float level = crossfade.fadeStartLevel + crossfade.fadeTarget * ms / (seconds * msPerSecond);
    return std::min(level, crossfade.fadeTarget); // a late tick does not overshoot
}

// Volumes are the levels rounded down; the outgoing track takes what the
// incoming one lacks of its target, so the two add up to the target.
void fadeOneStep() {
    float level = nextLevel();
    if (paced() && level == crossfade.fadeLevel) return; // no time has passed
    crossfade.fadeLevel = level;
    soundSetVolume(crossfade.fadeInSound, int(std::floor(crossfade.fadeLevel)));
    for (int i = 0; i < crossfade.fadeDropCount; ++i)
        soundSetVolume(crossfade.fadeDropSounds[i], dropVolume(i));
    if (!soundExists(crossfade.fadeOutSound)) return;
    float rest = crossfade.fadeTarget - crossfade.fadeLevel;
    soundSetVolume(crossfade.fadeOutSound, int(std::floor(rest)));
}

void completeFade() {
    if (soundExists(crossfade.fadeOutSound)) soundStop(crossfade.fadeOutSound);
    for (int i = 0; i < crossfade.fadeDropCount; ++i)
        soundStop(crossfade.fadeDropSounds[i]);
    crossfade.fadeDropCount = 0;
    crossfade.fadeStage = FadeStage::idle;
    crossfade.fadeOutSound = crossfade.fadeInSound;
    crossfade.fadeLevel = 0;
}

void crossfadeStep() {
    if (crossfade.fadeStage == FadeStage::due) {
        crossfade.fadeStage = FadeStage::running;
        crossfade.fadeStartAt = clockNow();
        crossfade.fadeStartLevel = crossfade.fadeLevel;
        soundPlay(crossfade.fadeInSound, looped);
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

int soundtrackDueIn() {
    return crossfade.fadeStage == FadeStage::idle ? -1 : 0;
}

void soundtrackRestart() {
    crossfade.fadeDropCount = 0; // the restart stops every sound
    crossfade.fadeInSound = 0;
    crossfade.fadeOutSound = 0;
    crossfade.fadeStage = FadeStage::idle;
}
