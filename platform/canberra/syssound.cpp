// System sound player through libcanberra, the desktop's event-sound service.
// Opening the sound device can wait on a busy or slow driver, so each request
// runs on a short-lived thread of its own: the caller never waits.
#include "platform/syssound.h"

#include <canberra.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/files.h"

namespace {
constexpr int pollMs = 50;
constexpr int longestSoundMs = 30000; // a start sound is short; the thread never lingers

void playToEnd(std::string path) {
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return;
    constexpr uint32_t id = 1;
    int result = ca_context_play(context, id, CA_PROP_MEDIA_FILENAME, path.c_str(),
                                 CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
    // The sound stops when its context is destroyed: keep it until it ends.
    for (int waited = 0; result == CA_SUCCESS && waited < longestSoundMs; waited += pollMs) {
        int playing = 0;
        if (ca_context_playing(context, id, &playing) != CA_SUCCESS || !playing) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    ca_context_destroy(context);
}
} // namespace

// Only the given file is played: a missing one gives silence, never a
// substitute event sound; a missing or busy sound service drops the request.
void systemSoundPlay(const std::string& wavPath) {
    char full[PATH_MAX];
    if (!realpath(fileNativePath(wavPath).c_str(), full)) return;
    try {
        std::thread(playToEnd, std::string(full)).detach();
    } catch (...) { // no thread to be had: silence, as with a busy driver
    }
}
