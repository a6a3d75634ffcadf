#include <cmath>
#include <cstdint>
#include <map>

#include "platform/clock.h"
#include "platform/movie.h"
#include "platform/stills.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
struct MovieForm {
    double framesPerSecond;
    int frameCount;
};
std::map<int, fake::MovieRecord> movies;
std::map<int, fake::MovieRecord> startedLoads; // started, not yet waited for
std::map<std::string, MovieForm> forms;
struct MovieShape {
    int width, height;
};
std::map<std::string, MovieShape> shapes; // display sizes other than 1024 x 768
// Returned for unknown numbers, so that movie() can hand out a reference in every case.
const fake::MovieRecord noMovie;
std::function<void(int)> queryHook;

using fake::MovieMode;
using fake::internal::record;

fake::MovieRecord* findMovie(int number) {
    auto found = movies.find(number);
    if (found == movies.end()) return nullptr;
    return &found->second;
}

// The frame a playing movie shows now; may lie at or past its end. A stalled
// player shows the frame it stalled on for good.
// A loop's stretch wraps a movie that started at or before its last frame.
int playingFrame(const fake::MovieRecord& m) {
    if (m.stalled) return m.anchorFrame;
    double elapsed = clockSince(clockNow(), m.anchorClock);
    int frame = m.anchorFrame + int(std::floor(elapsed * m.framesPerSecond / 1000.0));
    if (m.loopFrom < 0 || m.anchorFrame > m.loopTo || frame <= m.loopTo) return frame;
    return m.loopFrom + (frame - m.loopTo - 1) % (m.loopTo - m.loopFrom + 1);
}

bool atEnd(const fake::MovieRecord& m) {
    return m.mode == MovieMode::playing && playingFrame(m) >= m.frameCount;
}

void stopAndRewind(fake::MovieRecord& m) {
    m.loopFrom = m.loopTo = -1;
    m.mode = MovieMode::stopped;
    m.movedWhilePaused = false;
    m.anchorFrame = 0;
}

// Frame and clock time must be set together, as playingFrame counts the time elapsed since the one
// from the other.
void startPlaying(fake::MovieRecord& m, int frame) {
    m.mode = MovieMode::playing;
    m.movedWhilePaused = false;
    m.anchorFrame = frame;
    m.anchorClock = clockNow();
}

std::string args(int a) {
    return " " + std::to_string(a);
}
} // namespace

namespace fake {
namespace internal {
void resetMovies() {
    movies.clear();
    startedLoads.clear();
    forms.clear();
    shapes.clear();
    queryHook = nullptr;
}
} // namespace internal

// The form is copied into the record at load, so it must be set before that; movies already loaded
// keep their values. The path must be spelled as it is in the load.
void setMovieForm(const std::string& path, double framesPerSecond, int frameCount) {
    forms[path] = MovieForm{framesPerSecond, frameCount};
}

void setMovieShape(const std::string& path, int width, int height) {
    shapes[path] = MovieShape{width, height};
}

const MovieRecord& movie(int number) {
    const MovieRecord* m = findMovie(number);
    return m ? *m : noMovie;
}

// Has no side effects, unlike movieQuery: a movie past its end keeps playing and the result may
// reach or exceed its frame count.
int movieFrameNow(int number) {
    const MovieRecord* m = findMovie(number);
    if (!m) return 0;
    if (m->mode != MovieMode::playing) return m->anchorFrame;
    return playingFrame(*m);
}

void onMovieQuery(std::function<void(int)> hook) {
    queryHook = std::move(hook);
}

void setMoviePlaying(int number, int frame) {
    MovieRecord* m = findMovie(number);
    if (m) startPlaying(*m, frame);
}

void hangMovieRelease(int number) {
    MovieRecord* m = findMovie(number);
    if (m) m->releaseHangs = true;
}

void stallMovie(int number) {
    MovieRecord* m = findMovie(number);
    if (!m) return;
    // Must come before stalled is set, because from then on playingFrame returns the anchor itself
    // and the movie would jump back to where it last started.
    if (m->mode == MovieMode::playing) m->anchorFrame = playingFrame(*m);
    m->stalled = true;
}

void setMoviePaused(int number, int frame) {
    MovieRecord* m = findMovie(number);
    if (!m) return;
    m->mode = MovieMode::paused;
    m->movedWhilePaused = false;
    m->anchorFrame = frame;
}
} // namespace fake

bool movieInit() {
    record("movieInit");
    return !fake::failures().movieInit;
}

void movieChooseOutput(MovieOutput output) {
    record(std::string("movieChooseOutput ") + (output == MovieOutput::gpu   ? "gpu"
                                                : output == MovieOutput::cpu ? "cpu"
                                                                             : "automatic"));
}

void movieSelectAudioDevice(const std::string& name) {
    record("movieSelectAudioDevice " + name);
}

std::vector<std::string> movieAudioDevices() {
    return {"fake/speakers (Fake Speakers)", "fake/hdmi (Fake HDMI)"};
}

bool movieAudioDeviceKnown(const std::string& name) {
    // Either half of a listed device name is accepted, but not the combined form that
    // movieAudioDevices returns.
    for (const char* known : {"fake/speakers", "Fake Speakers", "fake/hdmi", "Fake HDMI"})
        if (name == known) return true;
    return false;
}

void fake::internal::movieForm(const std::string& path, double& framesPerSecond, int& frameCount) {
    framesPerSecond = 25;
    frameCount = 4000;
    auto form = forms.find(path);
    if (form == forms.end()) return;
    framesPerSecond = form->second.framesPerSecond;
    frameCount = form->second.frameCount;
}

bool movieProbe(const std::string& path, MovieFacts& facts) {
    record("movieProbe " + path);
    if (fake::failures().loads.count(path)) return false;
    // Used for paths without a form; a form replaces the rate and the frame count and leaves the
    // rest.
    facts = MovieFacts{25, 4000, 1024, 768};
    auto form = forms.find(path);
    if (form != forms.end()) {
        facts.framesPerSecond = form->second.framesPerSecond;
        facts.frameCount = form->second.frameCount;
    }
    return true;
}

namespace {
bool loadNow(int movie, const std::string& path) {
    // Erased before the failure test, so a failed load also removes the movie that held the
    // number.
    movies.erase(movie);
    if (fake::failures().loads.count(path)) return false;
    fake::MovieRecord m;
    m.exists = true;
    m.path = path;
    auto form = forms.find(path);
    if (form != forms.end()) {
        m.framesPerSecond = form->second.framesPerSecond;
        m.frameCount = form->second.frameCount;
    }
    movies[movie] = m;
    return true;
}
} // namespace

bool movieLoad(int movie, const std::string& path) {
    record("movieLoad" + args(movie) + " " + path);
    return loadNow(movie, path);
}

// The fake loads at the start; the movie is hidden until the wait, as the
// real player's is.
void movieLoadStart(int movie, const std::string& path) {
    record("movieLoadStart" + args(movie) + " " + path);
    // A failure is stored too, as a default record without the exists flag that loadNow sets, and
    // movieLoadWait reads the outcome from that flag.
    startedLoads[movie] = loadNow(movie, path) ? movies[movie] : fake::MovieRecord{};
    // Until the wait, findMovie finds nothing here, so calls such as moviePlace are logged but
    // have no effect.
    movies.erase(movie);
}

bool movieLoadWait(int movie) {
    record("movieLoadWait" + args(movie));
    auto started = startedLoads.find(movie);
    if (started == startedLoads.end()) return false;
    bool loaded = started->second.exists;
    if (loaded) movies[movie] = started->second;
    // The entry is used up, so a second wait without a new start returns false.
    startedLoads.erase(started);
    return loaded;
}

bool movieDisplaySize(int movie, int& width, int& height) {
    fake::MovieRecord* m = findMovie(movie);
    if (!m) return false;
    auto shape = shapes.find(m->path);
    width = shape != shapes.end() ? shape->second.width : 1024;
    height = shape != shapes.end() ? shape->second.height : 768;
    return true;
}

void moviePlace(int movie, int x, int y, int width, int height) {
    record("moviePlace" + args(movie) + args(x) + args(y) + args(width) + args(height));
    fake::MovieRecord* m = findMovie(movie);
    if (!m) return;
    m->x = x;
    m->y = y;
    m->width = width;
    m->height = height;
}

void movieSetAudio(int movie, int volume, int balance) {
    record("movieSetAudio" + args(movie) + args(volume) + args(balance));
    fake::MovieRecord* m = findMovie(movie);
    if (!m) return;
    m->volume = volume;
    m->balance = balance;
}

void moviePlay(int movie) {
    record("moviePlay" + args(movie));
    fake::MovieRecord* m = findMovie(movie);
    if (!m) return;
    m->loopFrom = m->loopTo = -1;
    startPlaying(*m, 0);
    m->playCount++;
}

// A movie at its end has nothing left to pause; the next query stops it.
void moviePause(int movie) {
    record("moviePause" + args(movie));
    fake::MovieRecord* m = findMovie(movie);
    if (!m || m->mode != MovieMode::playing || atEnd(*m)) return;
    // Fixes the frame shown now, since the clock no longer counts once the movie is paused.
    m->anchorFrame = playingFrame(*m);
    m->mode = MovieMode::paused;
    m->movedWhilePaused = false;
}

void movieResume(int movie) {
    record("movieResume" + args(movie));
    fake::MovieRecord* m = findMovie(movie);
    if (!m || m->mode != MovieMode::paused) return;
    // Takes a new clock anchor, so the time spent paused is not counted. playCount stays
    // unchanged, as it counts moviePlay calls.
    startPlaying(*m, m->anchorFrame);
}

void movieStop(int movie) {
    record("movieStop" + args(movie));
    fake::MovieRecord* m = findMovie(movie);
    if (m) stopAndRewind(*m);
}

// Negative frames are taken as frame 0; the log keeps the frame asked for.
void movieMoveTo(int movie, int frame) {
    record("movieMoveTo" + args(movie) + args(frame));
    fake::MovieRecord* m = findMovie(movie);
    if (!m) return;
    int target = frame < 0 ? 0 : frame;
    if (m->mode == MovieMode::playing) {
        startPlaying(*m, target);
        return;
    }
    // For a stopped movie this changes what movieFrameNow returns, but a later moviePlay still
    // begins at 0.
    m->anchorFrame = target;
    if (m->mode == MovieMode::paused) m->movedWhilePaused = true;
}

// Logged only when the stretch changes, as the real player acts only then.
void movieLoop(int movie, int from, int to) {
    fake::MovieRecord* m = findMovie(movie);
    if (!m) return;
    if (from < 0 || to < from) from = to = -1;
    if (from == m->loopFrom && to == m->loopTo) return;
    record("movieLoop" + args(movie) + args(from) + args(to));
    if (m->mode == MovieMode::playing) startPlaying(*m, playingFrame(*m));
    m->loopFrom = from;
    m->loopTo = to;
}

// The fake player wraps by itself, exactly on time: no wrap of ours is ever due.
int movieLoopDueIn(int) {
    return -1;
}

int movieQuery(int movie) {
    // Called before the lookup, so the hook may change, load or release the movie and the answer
    // reflects it.
    if (queryHook) queryHook(movie);
    fake::MovieRecord* m = findMovie(movie);
    int result = 0;
    // -1 tells a paused movie from a stopped one, but after a move while paused the answer is 0,
    // the same as for a stopped or unknown movie.
    if (m && m->mode == MovieMode::paused) result = m->movedWhilePaused ? 0 : -1;
    if (m && m->mode == MovieMode::playing) {
        // With 4000 frames at 25 per second played from frame 0, 159999 ms gives 3999; at 160000
        // ms the movie is rewound and the result is 0.
        if (atEnd(*m))
            stopAndRewind(*m);
        else
            result = playingFrame(*m);
    }
    record("movieQuery" + args(movie) + " = " + std::to_string(result));
    return result;
}

bool movieShowStill(int movie, int still) {
    fake::MovieRecord* m = findMovie(movie);
    if (!m || !stillsReady(still)) return false;
    record("movieShowStill" + args(movie) + args(still));
    m->stillShown = still;
    return true;
}

void movieHideStill(int movie) {
    fake::MovieRecord* m = findMovie(movie);
    if (!m || m->stillShown < 0) return;
    record("movieHideStill" + args(movie));
    m->stillShown = -1;
}

bool movieStandsOn(int movie, int frame) {
    const fake::MovieRecord* m = findMovie(movie);
    if (!m) return false;
    if (m->mode == MovieMode::paused) return m->anchorFrame == frame;
    if (m->mode != MovieMode::playing || m->loopTo != frame) return false;
    int shown = fake::movieFrameNow(movie);
    return shown >= m->loopFrom && shown <= m->loopTo;
}

void movieRelease(int movie) {
    auto found = movies.find(movie);
    if (found != movies.end() && found->second.releaseHangs) {
        record("movieRelease" + args(movie) + " never returns");
        throw fake::MainThreadHung{};
    }
    record("movieRelease" + args(movie));
    movies.erase(movie);
    startedLoads.erase(movie);
}

void movieAbandon(int movie) {
    record("movieAbandon" + args(movie));
    movies.erase(movie);
    startedLoads.erase(movie);
}
