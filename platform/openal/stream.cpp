#include "platform/openal/stream.h"

#include "platform/openal/decode.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A stream's queue starts with its head, the track's first frames decoded at
// load into buffers that are kept, so that a play starts at once, without
// decoding on the main thread. Behind the head the feeder queues the ring
// buffers, decoded from the file while the head plays, and refills each one
// the source has played. The source itself never loops: with loop the decoder
// goes on from the track's first frame after its last, in the same buffer.
namespace {
constexpr int queued = 4;           // head and ring buffers each
constexpr long bufferFrames = 8192; // 186 ms at 44.1 kHz: 0.74 s queued ahead
constexpr auto feedPeriod = std::chrono::milliseconds(20);
} // namespace

struct Stream {
    VorbisStream file;
    ALuint source = 0;
    ALenum format = 0;
    ALuint head[queued]{};
    int headCount = 0;
    long long headFrames = 0; // frames the head holds
    bool headIsAll = false;   // the whole track fits in the head
    ALuint ring[queued]{};
    bool ringFree[queued]{}; // not queued: to be filled
    bool loop = false;
    bool active = false;      // playing: the feeder looks after it
    bool seekPending = false; // the file goes on after the head at the next fill
    bool drained = false;     // nothing more to queue: the end without loop
};

namespace {
struct Feeder {
    std::mutex lock; // guards every Stream and the list; held for one stream's refill
    std::condition_variable wake;
    std::vector<Stream*> streams;
    std::vector<char> pcm = std::vector<char>(size_t(bufferFrames) * 4); // the feeder's
    std::thread thread;
    bool stopping = false;
};
Feeder feeder;

long decodeInto(Stream& s, ALuint buffer, std::vector<char>& pcm, bool loop) {
    long frames = vorbisStreamFill(s.file, pcm.data(), bufferFrames, loop);
    if (frames > 0)
        alBufferData(buffer, s.format, pcm.data(), ALsizei(frames * 2 * s.file.channels),
                     s.file.rate);
    return frames;
}

bool decodeHead(Stream& s) {
    std::vector<char> pcm(size_t(bufferFrames) * 2 * s.file.channels);
    alGenBuffers(queued, s.head);
    alGenBuffers(queued, s.ring);
    while (s.headCount < queued && !s.file.ended) {
        long frames = decodeInto(s, s.head[s.headCount], pcm, false);
        if (frames < 0) return false;
        if (frames == 0) break;
        s.headFrames += frames;
        ++s.headCount;
    }
    s.headIsAll = s.file.ended;
    return s.headCount > 0 && alGetError() == AL_NO_ERROR;
}

int ringIndex(const Stream& s, ALuint buffer) {
    for (int i = 0; i < queued; ++i)
        if (s.ring[i] == buffer) return i;
    return -1;
}

void unqueuePlayed(Stream& s) {
    ALint played = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &played);
    for (; played > 0; --played) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(s.source, 1, &buffer);
        int i = ringIndex(s, buffer);
        if (i >= 0) s.ringFree[i] = true;
    }
}

void queueFresh(Stream& s) {
    for (int i = 0; i < queued && !s.drained; ++i) {
        if (!s.ringFree[i]) continue;
        if (s.seekPending && !vorbisStreamSeek(s.file, s.headFrames)) s.drained = true;
        s.seekPending = false;
        long frames = s.drained ? 0 : decodeInto(s, s.ring[i], feeder.pcm, s.loop);
        if (frames > 0) {
            alSourceQueueBuffers(s.source, 1, &s.ring[i]);
            s.ringFree[i] = false;
        }
        if (frames < bufferFrames && !s.loop) s.drained = true;
        if (frames <= 0) s.drained = true; // the end, or damaged from here on
    }
}

// A source that ran dry (the feeder came late) plays on; one that played all
// of a track without loop is done.
void keepPlaying(Stream& s) {
    ALint state = 0, waiting = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &waiting);
    if (state == AL_PLAYING) return;
    if (waiting > 0)
        alSourcePlay(s.source);
    else if (s.drained)
        s.active = false;
}

void feedAll() {
    for (Stream* s : feeder.streams) {
        if (!s->active) continue;
        unqueuePlayed(*s);
        queueFresh(*s);
        keepPlaying(*s);
    }
}

void feederLoop() {
    std::unique_lock<std::mutex> hold(feeder.lock);
    while (!feeder.stopping) {
        feedAll();
        feeder.wake.wait_for(hold, feedPeriod);
    }
}

// Stopped, with nothing queued: every ring buffer free again.
void detachQueue(Stream& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    std::fill(std::begin(s.ringFree), std::end(s.ringFree), true);
    s.active = false;
}
} // namespace

Stream* streamLoad(const std::string& nativePath, ALuint source) {
    auto* s = new Stream;
    s->source = source;
    alGetError();
    bool opened = vorbisStreamOpen(s->file, nativePath);
    s->format = s->file.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    if (!opened || !decodeHead(*s)) {
        streamDelete(s);
        return nullptr;
    }
    std::fill(std::begin(s->ringFree), std::end(s->ringFree), true);
    std::lock_guard<std::mutex> hold(feeder.lock);
    if (!feeder.thread.joinable() && !feeder.stopping) feeder.thread = std::thread(feederLoop);
    feeder.streams.push_back(s);
    return s;
}

void streamDelete(Stream* stream) {
    if (!stream) return;
    {
        std::lock_guard<std::mutex> hold(feeder.lock);
        auto& list = feeder.streams;
        list.erase(std::remove(list.begin(), list.end(), stream), list.end());
        detachQueue(*stream);
    }
    alDeleteBuffers(queued, stream->head);
    alDeleteBuffers(queued, stream->ring);
    vorbisStreamClose(stream->file);
    delete stream;
}

void streamPlay(Stream* stream, bool loop) {
    if (!stream) return;
    std::lock_guard<std::mutex> hold(feeder.lock);
    detachQueue(*stream);
    alSourcei(stream->source, AL_LOOPING, AL_FALSE);
    alSourceQueueBuffers(stream->source, stream->headCount, stream->head);
    stream->loop = loop;
    stream->seekPending = true;
    stream->drained = stream->headIsAll && !loop;
    stream->active = true;
    alSourcePlay(stream->source);
    feeder.wake.notify_one();
}

void streamStop(Stream* stream) {
    if (!stream) return;
    std::lock_guard<std::mutex> hold(feeder.lock);
    detachQueue(*stream);
}

bool streamPlaying(Stream* stream) {
    if (!stream) return false;
    std::lock_guard<std::mutex> hold(feeder.lock);
    return stream->active;
}

void streamFeederStop() {
    {
        std::lock_guard<std::mutex> hold(feeder.lock);
        feeder.stopping = true;
    }
    feeder.wake.notify_one();
    if (feeder.thread.joinable()) feeder.thread.join();
}
