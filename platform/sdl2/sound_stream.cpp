#include "platform/sdl2/sdl_sound_stream.h"

#include "platform/sdl2/sdl_sound.h"
#include "platform/sdl2/sdl_sound_decode.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A stream's voice starts with its head, the track's first frames decoded at
// load and kept, so that a play starts at once, without decoding on the main
// thread. Behind the head the feeder decodes from the file into the voice's
// ring while the head plays, and tops the ring up as the mix takes from it.
// With loop the decoder goes on from the track's first frame after its last.
namespace {
constexpr long chunkFrames = 8192;                         // one decode: 186 ms at 44.1 kHz
constexpr long headFrames = 4 * chunkFrames;               // 0.74 s
constexpr long ringFrames = 4 * chunkFrames;               // 0.74 s decoded ahead
constexpr auto feedPeriod = std::chrono::milliseconds(20); // the shortest wait between fills
} // namespace

struct Stream {
    VorbisStream file;        // the feeder's, under its lock
    Voice voice;              // the mix's, under the device lock
    long long headFrames = 0; // frames the head holds
    bool headIsAll = false;   // the whole track fits in the head
    bool loop = false;
    bool seekPending = false; // the file goes on after the head at the next fill
};

namespace {
struct Feeder {
    std::mutex lock; // guards every Stream's file and the list; held for one stream's refill
    std::condition_variable wake;
    std::vector<Stream*> streams;
    std::vector<int16_t> pcm = std::vector<int16_t>(size_t(chunkFrames) * 2); // the feeder's
    std::thread thread;
    bool stopping = false;
};
Feeder feeder;

bool decodeHead(Stream& s) {
    const int channels = s.file.channels;
    const size_t frameBytes = size_t(channels) * sizeof(int16_t);
    s.voice.pcm.resize(size_t(headFrames) * frameBytes);
    long frames = vorbisStreamFill(s.file, s.voice.pcm.data(), headFrames, false);
    if (frames <= 0) return false;
    s.voice.pcm.resize(size_t(frames) * frameBytes);
    s.voice.pcm.shrink_to_fit();
    s.headFrames = frames;
    s.headIsAll = s.file.ended;
    return true;
}

// Frames the ring can take now; 0 when the voice wants none.
long ringSpace(Stream& s) {
    soundDeviceLock();
    const VoiceRing& ring = s.voice.ring;
    long space = s.voice.playing && !ring.drained ? ring.capacity - ring.count : 0;
    soundDeviceUnlock();
    return space;
}

void ringPush(Stream& s, const int16_t* pcm, long frames, bool last) {
    soundDeviceLock();
    VoiceRing& ring = s.voice.ring;
    const size_t frameBytes = size_t(s.voice.channels) * sizeof(int16_t);
    while (frames > 0) { // at most two pieces: up to the ring's end, then from its start
        long at = (ring.readAt + ring.count) % ring.capacity;
        long piece = std::min(frames, ring.capacity - at);
        std::memcpy(&ring.pcm[size_t(at) * size_t(s.voice.channels)], pcm,
                    size_t(piece) * frameBytes);
        pcm += size_t(piece) * size_t(s.voice.channels);
        ring.count += piece;
        frames -= piece;
    }
    if (last) ring.drained = true;
    soundDeviceUnlock();
}

void refill(Stream& s) {
    while (ringSpace(s) >= chunkFrames) {
        if (s.seekPending && !vorbisStreamSeek(s.file, s.headFrames)) {
            ringPush(s, nullptr, 0, true);
            return;
        }
        s.seekPending = false;
        long frames = vorbisStreamFill(s.file, reinterpret_cast<char*>(feeder.pcm.data()),
                                       chunkFrames, s.loop);
        // The end without loop, or damaged from here on.
        bool last = frames <= 0 || (frames < chunkFrames && !s.loop);
        ringPush(s, feeder.pcm.data(), std::max(frames, 0L), last);
        if (last) return;
    }
}

// How long until the soonest playing track's ring has room for a chunk, at
// the track's own rate (the mix takes no faster); none: no track wants frames,
// and the feeder sleeps until a play wakes it.
std::optional<std::chrono::microseconds> nextNeed() {
    std::optional<std::chrono::microseconds> soonest;
    for (Stream* s : feeder.streams) {
        soundDeviceLock();
        const VoiceRing& ring = s->voice.ring;
        bool wanting = s->voice.playing && !ring.drained;
        long missing = chunkFrames - (ring.capacity - ring.count); // frames to be taken first
        soundDeviceUnlock();
        if (!wanting || s->file.rate <= 0) continue;
        auto wait = std::chrono::microseconds(std::max(missing, 0L) * 1000000LL / s->file.rate);
        if (!soonest || wait < *soonest) soonest = wait;
    }
    return soonest;
}

// Wakes when a chunk fits into a ring, so that at a standing show a playing
// track costs a wake-up per chunk and a stopped one none.
void feederLoop() {
    std::unique_lock<std::mutex> hold(feeder.lock);
    while (!feeder.stopping) {
        for (Stream* s : feeder.streams)
            refill(*s);
        if (auto need = nextNeed())
            feeder.wake.wait_for(hold, std::max<std::chrono::microseconds>(*need, feedPeriod));
        else
            feeder.wake.wait(hold);
    }
}

// Stopped, with nothing waiting in the ring; the caller holds both locks.
void resetVoice(Stream& s) {
    s.voice.playing = false;
    s.voice.ring.readAt = 0;
    s.voice.ring.count = 0;
    s.voice.ring.drained = false;
}
} // namespace

Stream* streamLoad(const std::string& nativePath, int deviceRate) {
    auto* s = new Stream;
    if (!vorbisStreamOpen(s->file, nativePath) || !decodeHead(*s)) {
        vorbisStreamClose(s->file);
        delete s;
        return nullptr;
    }
    s->voice.channels = s->file.channels;
    s->voice.step = double(s->file.rate) / double(deviceRate);
    s->voice.streamed = true;
    s->voice.ring.capacity = ringFrames;
    s->voice.ring.pcm =
        std::make_unique_for_overwrite<int16_t[]>(size_t(ringFrames) * size_t(s->file.channels));
    std::lock_guard<std::mutex> hold(feeder.lock);
    if (!feeder.thread.joinable() && !feeder.stopping) feeder.thread = std::thread(feederLoop);
    feeder.streams.push_back(s);
    return s;
}

Voice* streamVoice(Stream* stream) {
    return stream ? &stream->voice : nullptr;
}

void streamDelete(Stream* stream) {
    if (!stream) return;
    {
        std::lock_guard<std::mutex> hold(feeder.lock);
        auto& list = feeder.streams;
        list.erase(std::remove(list.begin(), list.end(), stream), list.end());
    }
    vorbisStreamClose(stream->file);
    delete stream;
}

void streamPlay(Stream* stream, bool loop) {
    if (!stream) return;
    std::lock_guard<std::mutex> hold(feeder.lock);
    soundDeviceLock();
    resetVoice(*stream);
    stream->voice.ring.drained = stream->headIsAll && !loop;
    voiceStart(stream->voice, false);
    soundDeviceUnlock();
    stream->loop = loop;
    stream->seekPending = true;
    feeder.wake.notify_one();
}

void streamFeederStop() {
    {
        std::lock_guard<std::mutex> hold(feeder.lock);
        feeder.stopping = true;
    }
    feeder.wake.notify_one();
    if (feeder.thread.joinable()) feeder.thread.join();
}
