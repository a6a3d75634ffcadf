// Exact seeks against the real movie player on a clip of 250 frames a second,
// where one frame lasts less than the player's seek tolerance: a target at a
// frame's start time lands on the frame before; the aimed target lands on the
// frame itself.
#include "platform/mpv/mpv_seek.h"

#include <gtest/gtest.h>
#include <mpv/client.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
// One frame lasts 1 / 250 s = 4 ms. The rate in makeClip's command has to stay the same, as
// landing turns times into frame numbers with this one.
constexpr double fps = 250;
constexpr int frames = 100;

// 0.4 s at this rate gives 100 frames, numbers 0 to 99. The process number in the directory name
// keeps test processes running side by side apart.
std::string makeClip() {
    auto dir = std::filesystem::temp_directory_path() / ("exact-seek-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string clip = (dir / "clip.mkv").string();
    std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                          "testsrc=size=64x48:rate=250:duration=0.4 -c:v mpeg4 -g 250 " +
                          clip;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return clip;
}

// Other events are dropped. The 10 s limit holds for each event, not for the whole wait;
// MPV_EVENT_NONE means it ran out.
bool waitFor(mpv_handle* mpv, mpv_event_id wanted) {
    for (;;) {
        mpv_event* event = mpv_wait_event(mpv, 10);
        if (event->event_id == wanted) return true;
        if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_END_FILE)
            return false;
    }
}

double timePos(mpv_handle* mpv) {
    double t = -1;
    mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &t);
    return t;
}

struct Player {
    mpv_handle* mpv = nullptr;
    double firstPts = 0;
};

Player open(const std::string& clip) {
    // mpv_create needs the C numeric locale, and std::to_string in landing takes its decimal point
    // from the locale too.
    std::setlocale(LC_NUMERIC, "C");
    Player p{.mpv = mpv_create()};
    // Paused, so the position read after loading is the first frame's; the null outputs need no
    // screen or sound device.
    for (auto [name, value] : {std::pair{"vo", "null"},
                               {"ao", "null"},
                               {"pause", "yes"},
                               {"hr-seek", "yes"},
                               {"config", "no"}})
        mpv_set_option_string(p.mpv, name, value);
    EXPECT_GE(mpv_initialize(p.mpv), 0);
    const char* load[] = {"loadfile", clip.c_str(), nullptr};
    EXPECT_GE(mpv_command(p.mpv, load), 0);
    EXPECT_TRUE(waitFor(p.mpv, MPV_EVENT_PLAYBACK_RESTART));
    p.firstPts = timePos(p.mpv);
    return p;
}

int landing(const Player& p, double seconds) {
    std::string target = std::to_string(seconds);
    const char* seek[] = {"seek", target.c_str(), "absolute+exact", nullptr};
    EXPECT_GE(mpv_command(p.mpv, seek), 0);
    // Each seek's restart event is used up here, so the next call cannot mistake it for its own.
    EXPECT_TRUE(waitFor(p.mpv, MPV_EVENT_PLAYBACK_RESTART));
    return int(std::lround((timePos(p.mpv) - p.firstPts) * fps));
}
} // namespace

TEST(ExactSeek, AimedTargetLandsOnTheFrameAtAHighRate) {
    std::string clip = makeClip();
    Player p = open(clip);
    int earlyAtStartTime = 0;
    for (int frame : {1, 2, 37, 50, 98}) {
        EXPECT_EQ(landing(p, mpvExactSeekSeconds(p.firstPts, fps, frame)), frame);
        // Frame 37 starts at 37 / 250 = 0.148 s; landing on 36 counts as early. One such miss
        // among the five is enough below.
        if (landing(p, p.firstPts + frame / fps) == frame - 1) ++earlyAtStartTime;
    }
    // The fixture shows the fault the aim avoids.
    EXPECT_GT(earlyAtStartTime, 0);
    // The player has the clip open, so it is ended before the directory is removed.
    mpv_terminate_destroy(p.mpv);
    std::filesystem::remove_all(std::filesystem::path(clip).parent_path());
}
