#include "platform/stills.h"

#include "platform/files.h"
#include "platform/mpv/mpv_embedded.h"
#include "platform/mpv/mpv_seek.h"
#include "platform/posix/release.h"
#include "platform/still_pixels.h"

#include <mpv/client.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

// The stills are taken by a libmpv player of their own with no video output:
// each is an exact seek followed by a raw screenshot of the decoded frame,
// scaled on decode to stillWidth. The worker and every thread of its player
// run at the lowest priority (threads inherit it), so the shown movies come first.
namespace {
constexpr int maxStills = 128;
// 640 pixels wide at the picture's display aspect (a wide sample aspect
// included), square pixels: 1.2 MB a 4:3 still.
constexpr const char* stillScale = "scale=640:trunc(640/dar/2)*2,setsar=1";
constexpr int seekTries = 3;
// Exact seeks decode from the keyframe before the target, which a file with an
// index (AVI) finds; one without needs a start this many seconds earlier.
constexpr const char* decodeFromFurtherBack = "3.0"; // a seek that lands elsewhere is corrected
constexpr double eventWaitSeconds = 0.1;             // how often the worker looks for a stop
constexpr double changeTimeoutSeconds = 20;          // a load or seek that takes longer is given up
constexpr int lowestPriority = 19;

struct Still {
    int frame = -1;                  // set before the worker starts
    std::atomic<bool> ready{false};  // set by the worker once pixels are written
    unsigned char* pixels = nullptr; // written by the worker before ready, then only read
    int width = 0, height = 0, stride = 0;
};
Still stills[maxStills];
int stillCount = 0;
std::string moviePath;
std::thread worker;
std::atomic<bool> stopWanted{false};
bool made = false;

// Waits for an event of that id; false on a stop, a time-out or the file's end.
bool waitFor(mpv_handle* mpv, mpv_event_id wanted) {
    for (double waited = 0; waited < changeTimeoutSeconds; waited += eventWaitSeconds) {
        if (stopWanted.load()) return false;
        mpv_event* event = mpv_wait_event(mpv, eventWaitSeconds);
        if (event->event_id == wanted) return true;
        if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_SHUTDOWN)
            return false;
    }
    return false;
}

double doubleProperty(mpv_handle* mpv, const char* name, double fallback) {
    double value = 0;
    return mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : fallback;
}

mpv_handle* createPlayer() {
    mpv_handle* mpv = mpv_create();
    if (!mpv) return nullptr;
    const char* options[][2] = {
        {"vo", "null"},       {"ao", "null"},           {"aid", "no"},
        {"sid", "no"},        {"pause", "yes"},         {"idle", "yes"},
        {"keep-open", "yes"}, {"hwdec", "no"},          {"hr-seek", "yes"},
        {"vf", stillScale},   {"vd-lavc-threads", "1"},
    };
    mpvSetEmbedded(mpv);
    for (auto& option : options)
        mpv_set_option_string(mpv, option[0], option[1]);
    if (mpv_initialize(mpv) >= 0) return mpv;
    mpv_terminate_destroy(mpv);
    return nullptr;
}

bool loadMovie(mpv_handle* mpv) {
    std::string file = mpvLocalFile(fileNativePath(moviePath));
    const char* command[] = {"loadfile", file.c_str(), nullptr};
    return mpv_command(mpv, command) >= 0 && waitFor(mpv, MPV_EVENT_FILE_LOADED) &&
           waitFor(mpv, MPV_EVENT_PLAYBACK_RESTART);
}

struct Timing {
    double fps = 25;
    double firstPts = 0;
};

double seekTarget(const Timing& timing, double frame) {
    return mpvExactSeekSeconds(timing.firstPts, timing.fps, frame);
}

// Frames count as the movie player counts them: round((pts - first pts) * fps);
// a landing elsewhere is corrected by the difference.
bool seekToFrame(mpv_handle* mpv, const Timing& timing, int frame) {
    double aim = frame;
    for (int attempt = 0; attempt < seekTries; ++attempt) {
        std::string seconds = std::to_string(seekTarget(timing, aim));
        const char* command[] = {"seek", seconds.c_str(), "absolute+exact", nullptr};
        if (mpv_command(mpv, command) < 0 || !waitFor(mpv, MPV_EVENT_PLAYBACK_RESTART))
            return false;
        double pts = doubleProperty(mpv, "time-pos", -1);
        int landed = int(std::lround((pts - timing.firstPts) * timing.fps));
        if (landed == frame) return true;
        aim += frame - landed;
    }
    return false;
}

int64_t nodeInt(const mpv_node_list* map, const char* key) {
    for (int i = 0; i < map->num; ++i)
        if (std::strcmp(map->keys[i], key) == 0 && map->values[i].format == MPV_FORMAT_INT64)
            return map->values[i].u.int64;
    return 0;
}

const mpv_byte_array* nodeBytes(const mpv_node_list* map, const char* key) {
    for (int i = 0; i < map->num; ++i)
        if (std::strcmp(map->keys[i], key) == 0 && map->values[i].format == MPV_FORMAT_BYTE_ARRAY)
            return map->values[i].u.ba;
    return nullptr;
}

// The decoded frame as it stands, without subtitles or on-screen text.
bool grab(mpv_handle* mpv, Still& still) {
    const char* command[] = {"screenshot-raw", "video", nullptr};
    mpv_node result;
    if (mpv_command_ret(mpv, command, &result) < 0) return false;
    bool ok = false;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list* map = result.u.list;
        const mpv_byte_array* data = nodeBytes(map, "data");
        int w = int(nodeInt(map, "w")), h = int(nodeInt(map, "h"));
        int stride = int(nodeInt(map, "stride"));
        if (data && w > 0 && h > 0 && stride >= w * 4 && data->size >= size_t(stride) * h) {
            still.pixels = new unsigned char[size_t(stride) * h];
            std::memcpy(still.pixels, data->data, size_t(stride) * h);
            still.width = w;
            still.height = h;
            still.stride = stride;
            ok = true;
        }
    }
    mpv_free_node_contents(&result);
    return ok;
}

void makeAll(mpv_handle* mpv) {
    Timing timing;
    timing.fps = doubleProperty(mpv, "container-fps", 0);
    if (!(timing.fps > 0)) timing.fps = doubleProperty(mpv, "estimated-vf-fps", 25);
    if (!(timing.fps > 0)) timing.fps = 25;
    timing.firstPts = doubleProperty(mpv, "time-pos", 0);
    for (int i = 0; i < stillCount && !stopWanted.load(); ++i) {
        Still& still = stills[i];
        if (still.frame < 0) continue;
        if (!seekToFrame(mpv, timing, still.frame)) {
            // A file without an index (MPEG-1) needs decoding from further back.
            mpv_set_property_string(mpv, "hr-seek-demuxer-offset", decodeFromFurtherBack);
            if (!seekToFrame(mpv, timing, still.frame)) continue;
        }
        if (grab(mpv, still)) still.ready.store(true);
    }
}

void workerMain() {
    setpriority(PRIO_PROCESS, gettid(), lowestPriority); // before the player's threads exist
    mpv_handle* mpv = createPlayer();
    if (!mpv) {
        std::fprintf(stderr, "stills: no player could be made\n");
        return;
    }
    if (loadMovie(mpv))
        makeAll(mpv);
    else if (!stopWanted.load())
        std::fprintf(stderr, "stills: cannot read %s\n", moviePath.c_str());
    mpv_terminate_destroy(mpv);
}
} // namespace

void stillsMake(const std::string& path, const std::vector<int>& frames) {
    if (made) return;
    made = true;
    moviePath = path;
    stillCount = std::min(int(frames.size()), maxStills);
    for (int i = 0; i < stillCount; ++i)
        stills[i].frame = frames[i];
    stopWanted.store(false);
    static bool releaseRegistered = false;
    if (!releaseRegistered) processOnExit(stillsRelease);
    releaseRegistered = true;
    worker = std::thread(workerMain);
}

bool stillsReady(int still) {
    return still >= 0 && still < stillCount && stills[still].ready.load();
}

void stillsRelease() {
    if (!made) return;
    stopWanted.store(true);
    if (worker.joinable()) worker.join();
    for (Still& still : stills) {
        still.ready.store(false);
        delete[] still.pixels;
        still.pixels = nullptr;
        still.frame = -1;
    }
    stillCount = 0;
    made = false;
}

bool stillPixels(int still, StillPixels& out) {
    if (!stillsReady(still)) return false;
    const Still& s = stills[still];
    out = StillPixels{s.pixels, s.width, s.height, s.stride};
    return true;
}
