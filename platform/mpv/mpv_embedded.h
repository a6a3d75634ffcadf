#pragma once

#include <mpv/client.h>

// Every player made here is embedded: it reads no user configuration and runs
// none of the scripts libmpv would otherwise start for a command-line player
// (each of those is a thread of its own with an interpreter of some MiB).
// Call between mpv_create and mpv_initialize.
inline void mpvSetEmbedded(mpv_handle* mpv) {
    const char* options[][2] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"terminal", "no"},
    };
    for (auto& option : options)
        mpv_set_option_string(mpv, option[0], option[1]);
}
