#pragma once

#include <mpv/client.h>

#include "platform/chatter.h"

#include <string>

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
        // The player's messages only where the libraries' are asked for.
        {"terminal", libraryChatterShown() ? "yes" : "no"},
        {"quiet", "yes"}, // its messages, without the status line
        // Local files only: a playlist or a reference inside a file is not
        // followed, and the demuxer opens nothing but files for what a file
        // names (segments, chapters).
        {"access-references", "no"},
        {"demuxer-lavf-o", "protocol_whitelist=[file]"},
    };
    for (auto& option : options)
        mpv_set_option_string(mpv, option[0], option[1]);
}

// The name the player gets for a file: never taken as a URL or a protocol
// ("av://", "http:"), whatever its first characters.
inline std::string mpvLocalFile(const std::string& nativePath) {
    return nativePath.empty() || nativePath[0] == '/' ? nativePath : "./" + nativePath;
}
