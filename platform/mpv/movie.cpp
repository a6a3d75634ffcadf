#include "platform/movie.h"

#include "platform/design_size.h"
#include "platform/files.h"
#include "platform/loop.h"
#include "platform/mpv/mpv_embedded.h"
#include "platform/mpv/mpv_output.h"
#include "platform/mpv/mpv_property.h"
#include "platform/mpv/mpv_seek.h"
#include "platform/mpv/mpv_sound_output.h"
#include "platform/mpv/mpv_still_cover.h"
#include "platform/native_display.h"
#include "platform/posix/release.h"
#include "platform/posix/wake.h"
#include "platform/x11/x11_errors.h"

#include <X11/Xlib.h>
#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// One libmpv player per movie number. Each plays in a child X window of the
// display's window, which is mapped while the movie plays or is paused; the
// player draws into it (on the CPU path vo=x11, which works on a desktop and
// under Xvfb alike; on the GPU path vo=gpu, mpv_output.h) and takes neither
// keys nor pointer, so they reach the display.
//
// Frames: frame = round((time-pos - first frame's time-pos) * container fps),
// clamped to the last frame. Moves are exact seeks to a frame's time.
namespace {
constexpr int maxMovies = 8;
constexpr double loadTimeoutSeconds = 10.0;
constexpr double changeTimeoutSeconds = 0.1; // a query waits at most this for a seek to land
// Exact seeks start decoding this far before the target; it must exceed the
// keyframe distance, or MPEG-1 files (no index) land on the wrong frame.
constexpr const char* seekDemuxerOffset = "3.0";
// Pixels a second (picture width x height x frames a second) that one decoding
// thread keeps up with on a modest laptop core, with room for the catch-up
// decoding of an exact seek: up to 1280 x 720 at 30 frames a second. Such a
// movie decodes on one thread; each further thread holds frames and a codec
// context of its own (5.6 MiB for the demo talk's two movies). A bigger movie,
// or one whose size the file does not tell, gets the player's own choice (a
// thread per core).
constexpr double singleThreadPixelRate = 1280.0 * 720.0 * 30.0;

enum class State { stopped, playing, paused };

struct Movie {
    mpv_handle* mpv = nullptr;
    std::string path;
    bool loading = false;            // started by movieLoadStart, not yet waited for
    const char* loadError = nullptr; // why the start failed; told by movieLoadWait
    unsigned long window = 0;        // our child window of the display
    bool windowShown = false;        // mapped; a hidden window stays 1 x 1 pixel
    unsigned long stillWindow = 0;   // a still over the picture (movieShowStill); 0: none
    State state = State::stopped;
    bool movedWhilePaused = false;
    bool seeking = false; // a seek was asked for and has not landed yet
    int seekTarget = 0;
    bool endReached = false;
    // The picture may have moved since the last time-pos read: a frame was
    // shown, a seek was asked for or landed. Without it a query reports the
    // frame it last read and spares the round trip to the player's core.
    bool positionMoved = true;
    bool atStart = true; // stands on frame 0 (never played, or rewound)
    double fps = 25;
    double firstPts = 0;
    int lastFrame = 0;
    int lastReported = 0;    // the frame the last query reported while playing
    bool reported = false;   // lastReported came from a query since the movie last started
    uint32_t reportedAt = 0; // loopTicksBegun when lastReported was taken
    int overlayVersion = 0;
    int x = 0, y = 0, width = 0, height = 0; // placement in display pixels
    bool gpu = false;                        // drawn on the GPU path
    const char* optionRefused = nullptr;     // why the GPU path's options were refused
    // Stopped while another movie plays, its tracks let go (park); the
    // selections to take up again when the movie is next asked for.
    bool parked = false;
    std::string videoTrack, audioTrack;
    MpvSoundOutput sound;           // comes back after a lost sound server
    int loopFrom = -1, loopTo = -1; // the stretch the player repeats (its A-B loop); -1: none
    bool wrapPending = false;       // the stretch's last frame came: our wrap is due at wrapAt
    std::chrono::steady_clock::time_point wrapAt;
};
Movie movies[maxMovies];
bool playerReady = false;
MovieOutput outputChosen = MovieOutput::automatic;
bool gpuFailed = false;  // the GPU path did not start once: the CPU path from then on
std::string audioDevice; // the player's name of the selected device; "": its default

Movie* findMovie(int movie) {
    if (movie < 0 || movie >= maxMovies || !movies[movie].mpv || movies[movie].loading)
        return nullptr;
    return &movies[movie];
}

void setFlag(Movie& m, const char* name, bool value) {
    int flag = value ? 1 : 0;
    mpv_set_property(m.mpv, name, MPV_FORMAT_FLAG, &flag);
}

double getDouble(mpv_handle* mpv, const char* name, double fallback) {
    double value = 0;
    return mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : fallback;
}

// The player's output keeps images of its window's size (two of 3 MiB at
// 1024 x 768 on the CPU path), so a hidden window is shrunk to one pixel and
// grows to its place as it is shown: a movie loaded and waiting (the talk's,
// while the intro plays) holds none. On being shown the player draws the
// frame it stands on again at the new size, before the movie moves on.
void sizeWindow(Movie& m) {
    _XDisplay* x11 = nativeDisplayX11();
    NativeRect r = nativeDisplayToWindow(m.x, m.y, m.width, m.height);
    int width = m.windowShown ? std::max(1, r.width) : 1;
    int height = m.windowShown ? std::max(1, r.height) : 1;
    XMoveResizeWindow(x11, m.window, r.x, r.y, width, height);
}

void showWindow(Movie& m, bool shown) {
    _XDisplay* x11 = nativeDisplayX11();
    if (!x11 || !m.window) return;
    m.windowShown = shown;
    if (shown) {
        sizeWindow(m);
        XMapRaised(x11, m.window);
        if (m.stillWindow) XRaiseWindow(x11, m.stillWindow);
        nativeDisplayKeepBlackOnTop();
    } else {
        XUnmapWindow(x11, m.window);
        sizeWindow(m);
    }
    XFlush(x11);
}

void createWindow(Movie& m) {
    _XDisplay* x11 = nativeDisplayX11();
    unsigned long parent = nativeDisplayWindow();
    if (!x11 || !parent) return;
    unsigned long black = BlackPixel(x11, DefaultScreen(x11));
    // No input is selected on it: keys and clicks pass up to the display's
    // window. Hidden at first, it is one pixel until shown (sizeWindow).
    m.window = XCreateSimpleWindow(x11, parent, 0, 0, 1, 1, 0, black, black);
    m.windowShown = false;
    XFlush(x11);
}

void destroyWindow(Movie& m) {
    _XDisplay* x11 = nativeDisplayX11();
    stillCoverClose(x11, m.stillWindow);
    m.stillWindow = 0;
    if (x11 && m.window) {
        XDestroyWindow(x11, m.window);
        XFlush(x11);
    }
    m.window = 0;
}

// False when the player refused an output option.
bool setOptions(Movie& m) {
    const char* options[][2] = {
        {"input-vo-keyboard", "no"},
        {"input-cursor", "no"},
        {"cursor-autohide", "always"},
        {"osd-level", "0"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"pause", "yes"},
        {"keepaspect", "no"}, // the picture covers the placed rectangle
        {"framedrop", "no"},  // every frame is shown, so every frame can be queried
        {"hr-seek", "yes"},
        {"hr-seek-demuxer-offset", seekDemuxerOffset},
        {"audio-fallback-to-null", "yes"},
        {"sid", "no"},
    };
    mpvSetEmbedded(m.mpv);
    for (auto& option : options)
        mpv_set_option_string(m.mpv, option[0], option[1]);
    if (!audioDevice.empty()) mpv_set_option_string(m.mpv, "audio-device", audioDevice.c_str());
    if (!m.window) {
        mpv_set_option_string(m.mpv, "vo", "null");
        return true;
    }
    mpv_set_option_string(m.mpv, "wid", std::to_string(m.window).c_str());
    return mpvSetOutputOptions(m.mpv, m.gpu, outputChosen == MovieOutput::gpu);
}

// A movie whose GPU path did not start is loaded again on the CPU path, as is
// every movie after it; the reason is told once.
bool gpuPathStarted(Movie& m, const char* refused) {
    const char* why = refused ? refused : mpvGpuPathFailure(m.mpv);
    if (!why) return true;
    if (!gpuFailed)
        std::fprintf(stderr, "movie: the GPU output did not start (%s); the CPU draws the movies\n",
                     why);
    gpuFailed = true;
    return false;
}

// A player that shows and plays nothing: for questions about files and devices.
mpv_handle* quietPlayer() {
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    if (!mpv) return nullptr;
    const char* options[][2] = {
        {"vo", "null"}, {"ao", "null"}, {"pause", "yes"}, {"idle", "yes"}, {"audio-display", "no"}};
    mpvSetEmbedded(mpv);
    for (auto& option : options)
        mpv_set_option_string(mpv, option[0], option[1]);
    if (mpv_initialize(mpv) >= 0) return mpv;
    mpv_terminate_destroy(mpv);
    return nullptr;
}

// Each entry of the player's device list as (name, description).
std::vector<std::pair<std::string, std::string>> playerDevices() {
    std::vector<std::pair<std::string, std::string>> devices;
    mpv_handle* mpv = quietPlayer();
    if (!mpv) return devices;
    mpv_node list;
    if (mpv_get_property(mpv, "audio-device-list", MPV_FORMAT_NODE, &list) >= 0) {
        for (int i = 0; list.format == MPV_FORMAT_NODE_ARRAY && i < list.u.list->num; ++i) {
            mpv_node& entry = list.u.list->values[i];
            std::pair<std::string, std::string> device;
            for (int k = 0; entry.format == MPV_FORMAT_NODE_MAP && k < entry.u.list->num; ++k) {
                mpv_node& value = entry.u.list->values[k];
                if (value.format != MPV_FORMAT_STRING) continue;
                std::string key = entry.u.list->keys[k];
                (key == "name" ? device.first : device.second) = value.u.string;
            }
            devices.push_back(device);
        }
        mpv_free_node_contents(&list);
    }
    mpv_terminate_destroy(mpv);
    return devices;
}

// The player's name of the device called `name` by its name or description; "" for none.
std::string playerDeviceNamed(const std::string& name) {
    if (name.empty()) return "";
    for (auto& [device, description] : playerDevices())
        if (name == device || name == description) return device;
    return "";
}

// At the file's opening, before its decoder starts (the player waits for this
// answer): a small picture is decoded on one thread.
void chooseDecoderThreads(Movie& m, const mpv_event& event) {
    // Tracks are not selected yet: the first picture track is the one shown.
    int64_t tracks = 0;
    mpv_get_property(m.mpv, "track-list/count", MPV_FORMAT_INT64, &tracks);
    for (int64_t i = 0; i < tracks; ++i) {
        std::string track = "track-list/" + std::to_string(i) + "/";
        if (mpvStringProperty(m.mpv, (track + "type").c_str()) != "video") continue;
        double width = getDouble(m.mpv, (track + "demux-w").c_str(), 0);
        double height = getDouble(m.mpv, (track + "demux-h").c_str(), 0);
        double fps = getDouble(m.mpv, (track + "demux-fps").c_str(), 0);
        if (width > 0 && height > 0 && fps > 0 && width * height * fps <= singleThreadPixelRate)
            mpv_set_property_string(m.mpv, "vd-lavc-threads", "1");
        break;
    }
    mpv_hook_continue(m.mpv, static_cast<mpv_event_hook*>(event.data)->id);
}

// Waits for the loaded file's first frame; false when it cannot be played.
bool waitUntilLoaded(Movie& m) {
    bool loaded = false;
    for (;;) {
        mpv_event* event = mpv_wait_event(m.mpv, loadTimeoutSeconds);
        if (event->event_id == MPV_EVENT_NONE) return false; // timed out
        if (event->event_id == MPV_EVENT_HOOK) chooseDecoderThreads(m, *event);
        if (event->event_id == MPV_EVENT_END_FILE) return false;
        if (event->event_id == MPV_EVENT_FILE_LOADED) loaded = true;
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && loaded) return true;
    }
}

void readTiming(Movie& m) {
    double fps = getDouble(m.mpv, "container-fps", 0);
    if (!(fps > 0)) fps = getDouble(m.mpv, "estimated-vf-fps", 25);
    m.fps = fps > 0 ? fps : 25;
    m.firstPts = getDouble(m.mpv, "time-pos", 0);
    double duration = getDouble(m.mpv, "duration", 0);
    m.lastFrame = std::max(0, int(std::lround(duration * m.fps)) - 1);
}

bool hasVideo(Movie& m) {
    int64_t width = 0;
    return mpv_get_property(m.mpv, "width", MPV_FORMAT_INT64, &width) >= 0 && width > 0;
}

void takeEvent(Movie& m, const mpv_event& event) {
    if (mpvSoundOutputNews(m.mpv, m.sound, event)) return;
    if (event.event_id == MPV_EVENT_HOOK) chooseDecoderThreads(m, event); // never left waiting
    if (event.event_id == MPV_EVENT_PLAYBACK_RESTART) {
        m.seeking = false;
        m.positionMoved = true;
    }
    if (event.event_id == MPV_EVENT_PROPERTY_CHANGE) {
        auto* property = static_cast<mpv_event_property*>(event.data);
        // At the end of a loop's stretch the player tells of an end for as long
        // as its wrap takes: that is no end of the movie.
        if (property->format == MPV_FORMAT_FLAG)
            m.endReached = *static_cast<int*>(property->data) && m.loopFrom < 0;
        if (property->format == MPV_FORMAT_NONE) m.positionMoved = true; // time-pos
    }
}

void drainEvents(Movie& m) {
    for (;;) {
        mpv_event* event = mpv_wait_event(m.mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) return;
        takeEvent(m, *event);
    }
}

// A restart still queued when the seek was asked for belongs to an earlier
// seek (the player tells one restart for the last of several seeks): taken
// now, it cannot count as this seek's landing, after which the position read
// would still be the earlier seek's (a Back would be taken as at its hold
// already, and the picture left where Back starts).
void exactSeek(Movie& m, int frame) {
    std::string seconds = std::to_string(mpvExactSeekSeconds(m.firstPts, m.fps, frame));
    const char* command[] = {"seek", seconds.c_str(), "absolute+exact", nullptr};
    if (mpv_command(m.mpv, command) < 0) return;
    drainEvents(m);
    m.wrapPending = false;
    m.seeking = true;
    m.positionMoved = true;
    m.seekTarget = frame;
    m.endReached = false;
    m.atStart = frame == 0;
}

// A movie that stands loaded and stopped while another one plays (the talk's,
// while the intro plays) lets its decoders and outputs go: its player keeps
// the open file and what was read of it (6 MiB less at the show's peak, where
// the two players meet). The next query, play or move of it takes the tracks
// up again and lands on frame 0 once more; the talk's movie is first asked
// for in the gap before its start, which leaves that time.
void park(Movie& m) {
    if (m.parked || m.loading || m.state != State::stopped) return;
    m.videoTrack = mpvStringProperty(m.mpv, "vid");
    m.audioTrack = mpvStringProperty(m.mpv, "aid");
    mpv_set_property_string(m.mpv, "vid", "no");
    mpv_set_property_string(m.mpv, "aid", "no");
    m.parked = true;
}

void parkOthers(const Movie& playing) {
    for (Movie& m : movies)
        if (&m != &playing && m.mpv) park(m);
}

void unpark(Movie& m) {
    if (!m.parked) return;
    m.parked = false;
    drainEvents(m); // what the player told of its parked time is past
    mpv_set_property_string(m.mpv, "vid", m.videoTrack.empty() ? "auto" : m.videoTrack.c_str());
    mpv_set_property_string(m.mpv, "aid", m.audioTrack.empty() ? "auto" : m.audioTrack.c_str());
    exactSeek(m, 0);
}

// A seek in progress is given a short time to land before the query answers.
void waitForSeek(Movie& m) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(changeTimeoutSeconds);
    while (m.seeking) {
        double left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        mpv_event* event = mpv_wait_event(m.mpv, left);
        if (event->event_id != MPV_EVENT_NONE) takeEvent(m, *event);
    }
}

// The display's text, shown over this movie whenever it changed.
void updateOverlay(Movie& m) {
    int version = nativeOverlayVersion();
    if (version == m.overlayVersion) return;
    m.overlayVersion = version;
    const std::string& ass = nativeOverlayAss();
    std::string resX = std::to_string(m.width > 0 ? m.width : designWidth);
    std::string resY = std::to_string(m.height > 0 ? m.height : designHeight);
    const char* command[] = {"osd-overlay", "1",          ass.empty() ? "none" : "ass-events",
                             ass.c_str(),   resX.c_str(), resY.c_str(),
                             "0",           nullptr};
    mpv_command(m.mpv, command);
}

// The player's A-B loop: at B it seeks exactly to A by itself, and no frame
// at or after B is shown. B lies half a frame past `to`'s start, so `to` is
// the stretch's last frame shown; A is the exact seek's time of `from`.
void setLoop(Movie& m, int from, int to) {
    if (from < 0 || to < from) from = to = -1;
    if (from == m.loopFrom && to == m.loopTo) return;
    m.loopFrom = from;
    m.loopTo = to;
    m.wrapPending = false;
    if (from < 0) {
        mpv_set_property_string(m.mpv, "ab-loop-a", "no");
        mpv_set_property_string(m.mpv, "ab-loop-b", "no");
        drainEvents(m); // the ends its wraps told of were not the movie's
        m.endReached = false;
        return;
    }
    double a = mpvExactSeekSeconds(m.firstPts, m.fps, from);
    double b = m.firstPts + (to + 0.5) / m.fps;
    mpv_set_property(m.mpv, "ab-loop-a", MPV_FORMAT_DOUBLE, &a);
    mpv_set_property(m.mpv, "ab-loop-b", MPV_FORMAT_DOUBLE, &b);
}

void stopMovie(Movie& m) {
    setLoop(m, -1, -1);
    setFlag(m, "pause", true);
    if (!m.atStart) exactSeek(m, 0);
    m.state = State::stopped;
    m.movedWhilePaused = false;
    m.lastReported = 0;
    m.reported = false;
    showWindow(m, false);
}

int report(Movie& m, int frame) {
    m.reported = true;
    m.reportedAt = loopTicksBegun();
    return m.lastReported = frame;
}

// The show pauses at a hold in the tick after the one whose query reached it.
// An older report (the show left the movie alone for a while, say with no hold
// ahead) names a frame the movie has long passed: moving back to it would jump
// the picture backward.
bool reportFromPreviousTick(const Movie& m) {
    return m.reported && loopTicksBegun() - m.reportedAt <= 1u; // unsigned: safe across the wrap
}

int frameShown(Movie& m) {
    double t = getDouble(m.mpv, "time-pos", m.firstPts);
    int frame = int(std::lround((t - m.firstPts) * m.fps));
    return std::clamp(frame, 0, m.lastFrame);
}

// The frame shown, read from the player only when the picture may have moved
// since this movie's last report.
int frameNow(Movie& m) {
    if (m.reported && !m.positionMoved) return m.lastReported;
    m.positionMoved = false;
    return frameShown(m);
}

void updateAllOverlays() {
    for (Movie& m : movies)
        if (m.mpv && !m.loading) updateOverlay(m);
}

// Called on the player's own thread when an event was queued: the show's
// loop, waiting for the next tick, looks at the player at once.
void playerHasNews(void*) {
    wakeRaise();
}

// Where the display's pixels lie in its window now.
// A still over the picture was scaled for the old place: it goes.
void placeWindow(Movie& m) {
    _XDisplay* x11 = nativeDisplayX11();
    if (!x11 || !m.window) return;
    stillCoverClose(x11, m.stillWindow);
    m.stillWindow = 0;
    sizeWindow(m);
    XFlush(x11);
}

// The display moved to another monitor: each picture fills its place there;
// the player scales to its window's new size, playing or paused.
void placeAllAgain() {
    for (Movie& m : movies)
        placeWindow(m);
}

// An abandoned player's window, destroyed by the main thread once the player's
// destruction has returned. A window of an earlier display (generation) went
// with that display and is never touched again: its number may name another.
struct AbandonedWindow {
    unsigned long window = 0;
    int generation = 0;
};
std::mutex abandonedLock; // guards finishedWindows
std::vector<AbandonedWindow> finishedWindows;
int displayGeneration = 0; // main thread; counts the displays closed

// On a thread of its own: may never return when the player's threads hang.
void destroyAbandoned(mpv_handle* mpv, AbandonedWindow window) {
    mpv_terminate_destroy(mpv);
    std::lock_guard<std::mutex> lock(abandonedLock);
    finishedWindows.push_back(window);
}

void destroyFinishedWindows() {
    std::vector<AbandonedWindow> finished;
    {
        std::lock_guard<std::mutex> lock(abandonedLock);
        finished.swap(finishedWindows);
    }
    _XDisplay* x11 = nativeDisplayX11();
    if (finished.empty() || !x11) return;
    x11ErrorsNonFatal(); // a closed video output may have left Xlib's fatal default
    for (const AbandonedWindow& w : finished)
        if (w.generation == displayGeneration && w.window) XDestroyWindow(x11, w.window);
    XFlush(x11);
}

void releaseAll() {
    for (int i = 0; i < maxMovies; ++i)
        movieRelease(i);
    ++displayGeneration;
}
} // namespace

bool movieInit() {
    std::setlocale(LC_NUMERIC, "C"); // libmpv refuses to start under another convention
    playerReady = true;
    nativeOverlayListen(updateAllOverlays);
    nativeDisplayCloseListen(releaseAll); // no movie can be shown without the display
    nativeDisplayMoveListen(placeAllAgain);
    processOnExit(releaseAll);
    return true;
}

void movieChooseOutput(MovieOutput output) {
    outputChosen = output;
}

void movieSelectAudioDevice(const std::string& name) {
    audioDevice = playerDeviceNamed(name);
    if (!name.empty() && audioDevice.empty())
        std::fprintf(stderr, "movie: no sound device '%s'; movies use the default\n", name.c_str());
}

bool movieAudioDeviceKnown(const std::string& name) {
    return !playerDeviceNamed(name).empty();
}

std::vector<std::string> movieAudioDevices() {
    std::vector<std::string> names;
    for (auto& [device, description] : playerDevices())
        names.push_back(device + " (" + description + ")");
    return names;
}

bool movieProbe(const std::string& path, MovieFacts& facts) {
    mpv_handle* mpv = quietPlayer();
    if (!mpv) return false;
    Movie probe;
    probe.mpv = mpv;
    std::string file = mpvLocalFile(fileNativePath(path));
    const char* command[] = {"loadfile", file.c_str(), nullptr};
    bool ok = mpv_command(mpv, command) >= 0 && waitUntilLoaded(probe) && hasVideo(probe);
    if (ok) {
        readTiming(probe);
        int64_t width = 0, height = 0;
        mpv_get_property(mpv, "width", MPV_FORMAT_INT64, &width);
        mpv_get_property(mpv, "height", MPV_FORMAT_INT64, &height);
        facts = MovieFacts{probe.fps, probe.lastFrame + 1, int(width), int(height)};
    }
    mpv_terminate_destroy(mpv);
    return ok;
}

void movieLoadStart(int movie, const std::string& path) {
    if (!playerReady || movie < 0 || movie >= maxMovies) return;
    movieRelease(movie);
    Movie& m = movies[movie];
    m = Movie{};
    m.path = path;
    nativeDisplaySize(m.width, m.height); // placed over the whole display until moved
    m.mpv = mpv_create();
    if (!m.mpv) {
        m.loadError = "no player could be made";
        return;
    }
    mpv_set_wakeup_callback(m.mpv, playerHasNews, nullptr);
    createWindow(m);
    m.gpu = !gpuFailed && mpvGpuPathWanted(outputChosen, nativeDisplayX11());
    if (!setOptions(m)) m.optionRefused = "the player refused the hardware decoder's name";
    std::string file = mpvLocalFile(fileNativePath(path));
    const char* command[] = {"loadfile", file.c_str(), nullptr};
    int error = mpv_initialize(m.mpv);
    if (error >= 0) mpv_hook_add(m.mpv, 0, "on_preloaded", 0); // chooseDecoderThreads
    if (error >= 0) error = mpv_command(m.mpv, command);
    if (error < 0) m.loadError = mpv_error_string(error);
    m.loading = true;
}

bool movieLoadWait(int movie) {
    if (movie < 0 || movie >= maxMovies) return false;
    Movie& m = movies[movie];
    if (!m.loading && !m.loadError) return false; // no load started
    const char* why = m.loadError           ? m.loadError
                      : !waitUntilLoaded(m) ? "missing or unplayable"
                      : !hasVideo(m)        ? "no picture"
                                            : nullptr;
    m.loading = false;
    if (!why && m.gpu && !gpuPathStarted(m, m.optionRefused)) {
        std::string path = m.path; // the load starts afresh
        return movieLoad(movie, path);
    }
    if (why) {
        std::fprintf(stderr, "movie: cannot load '%s': %s\n", m.path.c_str(), why);
        movieRelease(movie);
        return false;
    }
    readTiming(m);
    mpv_observe_property(m.mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    // Each new frame queues an event, and with it a wake-up of the loop's wait.
    mpv_observe_property(m.mpv, 0, "time-pos", MPV_FORMAT_NONE);
    mpvSoundOutputObserve(m.mpv);
    return true;
}

bool movieLoad(int movie, const std::string& path) {
    movieLoadStart(movie, path);
    return movieLoadWait(movie);
}

bool movieDisplaySize(int movie, int& width, int& height) {
    Movie* m = findMovie(movie);
    int64_t w = 0, h = 0;
    if (!m || mpv_get_property(m->mpv, "dwidth", MPV_FORMAT_INT64, &w) < 0 ||
        mpv_get_property(m->mpv, "dheight", MPV_FORMAT_INT64, &h) < 0 || w <= 0 || h <= 0)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

void moviePlace(int movie, int x, int y, int width, int height) {
    Movie* m = findMovie(movie);
    if (!m) return;
    m->x = x;
    m->y = y;
    m->width = width;
    m->height = height;
    placeWindow(*m);
}

// Volume on the loudness curve shared with the sound mixer: libmpv's volume
// property scales the amplitude by (volume / 100)^3. Balance is an audio filter.
void movieSetAudio(int movie, int volume, int balance) {
    Movie* m = findMovie(movie);
    if (!m) return;
    double level = std::clamp(volume, 0, 100);
    mpv_set_property(m->mpv, "volume", MPV_FORMAT_DOUBLE, &level);
    balance = std::clamp(balance, -100, 100);
    std::string filter =
        balance == 0 ? ""
                     : "lavfi=[stereotools=balance_out=" + std::to_string(balance / 100.0) + "]";
    mpv_set_property_string(m->mpv, "af", filter.c_str());
}

void moviePlay(int movie) {
    Movie* m = findMovie(movie);
    if (!m) return;
    setLoop(*m, -1, -1);
    unpark(*m);
    parkOthers(*m);
    if (!m->atStart) exactSeek(*m, 0);
    m->state = State::playing;
    m->movedWhilePaused = false;
    m->lastReported = 0;
    m->reported = false;
    m->endReached = false;
    updateOverlay(*m);
    showWindow(*m, true);
    setFlag(*m, "pause", false);
    m->atStart = false;
}

// Exact hold: the picture stands on the frame the query of the previous tick
// reported, not on whatever frame the player reached since; without such a
// report it stands where the movie is.
void moviePause(int movie) {
    Movie* m = findMovie(movie);
    if (!m || m->state != State::playing) return;
    setFlag(*m, "pause", true);
    m->state = State::paused;
    if (!reportFromPreviousTick(*m)) return;
    if (!m->seeking && frameShown(*m) != m->lastReported) exactSeek(*m, m->lastReported);
}

void movieResume(int movie) {
    Movie* m = findMovie(movie);
    if (!m || m->state != State::paused) return;
    m->state = State::playing;
    m->movedWhilePaused = false;
    showWindow(*m, true);
    setFlag(*m, "pause", false);
    m->atStart = false;
}

void movieStop(int movie) {
    Movie* m = findMovie(movie);
    if (!m) return;
    stopMovie(*m);
}

// A frame below 0 is taken as frame 0, one past the end as the last frame.
void movieMoveTo(int movie, int frame) {
    Movie* m = findMovie(movie);
    if (!m) return;
    unpark(*m);
    frame = std::clamp(frame, 0, m->lastFrame);
    exactSeek(*m, frame);
    if (m->state == State::paused) m->movedWhilePaused = true;
    if (m->state == State::playing) report(*m, frame);
}

// The player's own wrap at B leaves the stretch's last frame standing for a
// fifth of a second or more (its end of file, then its seek; measured at
// 1080p); a seek of ours costs only the seek. The position names a frame as
// it is handed to the output, about a frame period before it is on screen: the
// seek waits that long, or it would drop the last frame. B stays, for a tick
// that comes late.
void wrapAtLastFrame(Movie& m) {
    if (m.loopFrom < 0 || m.state != State::playing) return;
    drainEvents(m);
    if (m.seeking) return;
    auto now = std::chrono::steady_clock::now();
    if (!m.wrapPending) {
        if (frameShown(m) < m.loopTo) return;
        m.wrapPending = true;
        m.wrapAt = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(1 / m.fps));
    }
    if (now < m.wrapAt) return;
    m.wrapPending = false;
    exactSeek(m, m.loopFrom);
}

void movieLoop(int movie, int from, int to) {
    Movie* m = findMovie(movie);
    if (!m) return;
    setLoop(*m, from, std::min(to, m->lastFrame));
    wrapAtLastFrame(*m);
}

int movieLoopDueIn(int movie) {
    Movie* m = findMovie(movie);
    if (!m || !m->wrapPending) return -1;
    auto left = m->wrapAt - std::chrono::steady_clock::now();
    long ms = long(std::ceil(std::chrono::duration<double, std::milli>(left).count()));
    return ms > 0 ? int(ms) : 0;
}

int movieQuery(int movie) {
    Movie* m = findMovie(movie);
    if (!m) return 0;
    unpark(*m);
    drainEvents(*m);
    mpvSoundOutputRevive(m->mpv, m->sound);
    if (m->state == State::stopped) return 0;
    if (m->state == State::paused) return m->movedWhilePaused ? 0 : -1;
    waitForSeek(*m);
    if (m->seeking) return report(*m, m->seekTarget);
    if (m->endReached) {
        stopMovie(*m);
        return 0;
    }
    return report(*m, frameNow(*m));
}

bool movieShowStill(int movie, int still) {
    Movie* m = findMovie(movie);
    StillPixels pixels;
    if (!m || !stillPixels(still, pixels)) return false;
    _XDisplay* x11 = nativeDisplayX11();
    NativeRect r = nativeDisplayToWindow(m->x, m->y, m->width, m->height);
    unsigned long shown =
        stillCoverOpen(x11, nativeDisplayWindow(), r.x, r.y, r.width, r.height, pixels);
    if (!shown) return false;
    stillCoverClose(x11, m->stillWindow); // the earlier still, now beneath the new one
    m->stillWindow = shown;
    nativeDisplayKeepBlackOnTop();
    return true;
}

void movieHideStill(int movie) {
    Movie* m = findMovie(movie);
    if (!m) return;
    stillCoverClose(nativeDisplayX11(), m->stillWindow);
    m->stillWindow = 0;
}

// A seek lands with the player's restart; the picture is then the frame at its
// position, read afresh.
bool movieStandsOn(int movie, int frame) {
    Movie* m = findMovie(movie);
    if (!m) return false;
    drainEvents(*m);
    if (m->seeking) return false;
    if (m->state == State::paused) return frameShown(*m) == frame;
    if (m->state != State::playing || m->loopTo != frame) return false;
    int shown = frameShown(*m);
    return shown >= m->loopFrom && shown <= m->loopTo;
}

// Also ends a load that was started and not waited for.
void movieRelease(int movie) {
    if (movie < 0 || movie >= maxMovies) return;
    destroyFinishedWindows();
    Movie& m = movies[movie];
    if (m.mpv) {
        mpv_terminate_destroy(m.mpv);
        x11ErrorsNonFatal(); // the closed video output may have left Xlib's fatal default
    }
    destroyWindow(m);
    m = Movie{};
}

void movieAbandon(int movie) {
    if (movie < 0 || movie >= maxMovies) return;
    Movie& m = movies[movie];
    _XDisplay* x11 = nativeDisplayX11();
    if (!m.mpv) return movieRelease(movie);
    stillCoverClose(x11, m.stillWindow);
    if (x11 && m.window) { // out of sight at once; the player may still draw into it
        XUnmapWindow(x11, m.window);
        XFlush(x11);
    }
    try {
        std::thread(destroyAbandoned, m.mpv, AbandonedWindow{m.window, displayGeneration}).detach();
    } catch (const std::system_error&) {
        // No thread to wait on it: the player and its window are left as they are.
    }
    m = Movie{};
}
