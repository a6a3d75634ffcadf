#pragma once

#include <mpv/client.h>

#include <chrono>
#include <string>

// A player's sound output after its sound server went away (the server
// stopped or restarted, a sink unplugged): the player falls back to its null
// output for the rest of the file, and the movie plays on unheard. While it
// stands on the null output after a real one, the output it had is opened
// again twice a second until it is back. Nothing is spent while the output
// stands, nor for a movie that never had a real one (no sound server at all,
// no sound track). Main thread only.
struct MpvSoundOutput {
    std::string real; // the last real output ("pulse", "alsa", ...); "" none yet
    bool lost = false;
    std::chrono::steady_clock::time_point retryAt;
};

void mpvSoundOutputObserve(mpv_handle* mpv); // once the file is loaded
// Takes the news of the player's output; false when the event is other news.
bool mpvSoundOutputNews(mpv_handle* mpv, MpvSoundOutput& output, const mpv_event& event);
void mpvSoundOutputRevive(mpv_handle* mpv,
                          MpvSoundOutput& output); // each query; cheap when not lost
