#include "platform/mpv/mpv_sound_output.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* outputProperty = "current-ao";
constexpr auto retryPeriod = std::chrono::milliseconds(500);
} // namespace

void mpvSoundOutputObserve(mpv_handle* mpv) {
    mpv_observe_property(mpv, 0, outputProperty, MPV_FORMAT_STRING);
}

bool mpvSoundOutputNews(mpv_handle* mpv, MpvSoundOutput& output, const mpv_event& event) {
    if (event.event_id != MPV_EVENT_PROPERTY_CHANGE) return false;
    auto* property = static_cast<mpv_event_property*>(event.data);
    if (std::strcmp(property->name, outputProperty) != 0) return false;
    // No output at all (the movie parked, no sound track) is no loss.
    if (property->format != MPV_FORMAT_STRING) return true;
    const char* now = *static_cast<char**>(property->data);
    if (std::strcmp(now, "null") != 0) {
        if (output.lost) std::fprintf(stderr, "movie: sound output '%s' is back\n", now);
        output.real = now;
        output.lost = false;
    } else if (!output.real.empty() && !output.lost) {
        std::fprintf(stderr, "movie: sound output '%s' went away; the movie's sound waits for it\n",
                     output.real.c_str());
        output.lost = true;
        output.retryAt = std::chrono::steady_clock::now() + retryPeriod;
        // The same output only: another one found meanwhile is no return.
        mpv_set_property_string(mpv, "options/ao", output.real.c_str());
    }
    return true;
}

// Asynchronous: the player opens the output on its own thread, and tells of it
// as news of current-ao.
void mpvSoundOutputRevive(mpv_handle* mpv, MpvSoundOutput& output) {
    if (!output.lost) return;
    auto now = std::chrono::steady_clock::now();
    if (now < output.retryAt) return;
    output.retryAt = now + retryPeriod;
    const char* command[] = {"ao-reload", nullptr};
    mpv_command_async(mpv, 0, command);
}
