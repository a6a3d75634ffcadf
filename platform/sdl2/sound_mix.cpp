#include "platform/sdl2/sdl_sound.h"

// The mix: each voice is read at its own rate, interpolated linearly between
// its frames (step 1, a sound at the device's rate, gives its samples exactly),
// scaled by a gain that moves in a straight line across one mix so that a
// volume change never clicks, and added into the device's stereo frames. A
// mono sound goes to both channels at its full level.
namespace {
enum class Pull { frame, end, starved };

// The voice's next frame into frame; starved: a streamed track whose feeder
// has not kept up (it plays on when the frames come).
Pull pullFrame(Voice& v, float frame[2]) {
    const auto* pcm = reinterpret_cast<const int16_t*>(v.pcm.data());
    const long long frames = static_cast<long long>(v.pcm.size() / 2) / v.channels;
    if (v.at >= frames && v.loop && frames > 0) v.at = 0;
    const int16_t* source = nullptr;
    if (v.at < frames) {
        source = pcm + v.at++ * v.channels;
    } else if (!v.streamed) {
        return Pull::end;
    } else if (v.ring.count > 0) {
        source = &v.ring.pcm[size_t(v.ring.readAt) * size_t(v.channels)];
        v.ring.readAt = (v.ring.readAt + 1) % v.ring.capacity;
        --v.ring.count;
    } else {
        return v.ring.drained ? Pull::end : Pull::starved;
    }
    frame[0] = float(source[0]) / 32768.0f;
    frame[1] = float(source[v.channels - 1]) / 32768.0f;
    return Pull::frame;
}

// Moves prev and next on until the output position lies between them; false:
// no frame now, and with end the voice has stopped. The last frame is played
// towards one frame of silence, so that it is heard too.
bool advance(Voice& v) {
    while (v.frac >= 1.0) {
        float frame[2] = {0, 0};
        Pull pull = pullFrame(v, frame);
        if (pull == Pull::starved) return false;
        if (pull == Pull::end && v.ending) {
            v.playing = false;
            return false;
        }
        if (pull == Pull::end) v.ending = true;
        v.prev[0] = v.next[0];
        v.prev[1] = v.next[1];
        v.next[0] = frame[0];
        v.next[1] = frame[1];
        v.frac -= 1.0;
    }
    return true;
}

void mixVoice(Voice& v, float* out, int frames) {
    const float ramp = (v.target - v.gain) / float(frames);
    float gain = v.gain;
    for (int i = 0; i < frames && advance(v); ++i) {
        const float t = float(v.frac);
        out[2 * i] += gain * (v.prev[0] + (v.next[0] - v.prev[0]) * t);
        out[2 * i + 1] += gain * (v.prev[1] + (v.next[1] - v.prev[1]) * t);
        v.frac += v.step;
        gain += ramp;
    }
    v.gain = v.target;
}
} // namespace

void voiceStart(Voice& voice, bool loop) {
    voice.playing = true;
    voice.loop = loop && !voice.streamed;
    voice.at = 0;
    voice.prev[0] = voice.prev[1] = voice.next[0] = voice.next[1] = 0;
    voice.frac = 2.0; // the first mix pulls the first two frames
    voice.ending = false;
    voice.gain = voice.target;
}

void soundMix(std::vector<Voice*>& voices, float* out, int frames) {
    for (Voice* v : voices)
        if (v->playing) mixVoice(*v, out, frames);
    for (int i = 0; i < frames * soundDeviceChannels; ++i)
        out[i] = out[i] > 1.0f ? 1.0f : (out[i] < -1.0f ? -1.0f : out[i]);
}
