// System sound player through libcanberra, the desktop's event-sound service.
// Opening the sound device can wait on a busy or slow driver, so each request
// runs on a short-lived thread of its own: the caller never waits.
//
// One context serves every request and is never destroyed: destroying a
// context unloads its output driver while the driver's own playing thread may
// still be closing the device, and that thread then runs in unmapped code (a
// crash seen whenever a sound server made the device close slowly). A sound
// plays to its end on the context's driver thread.
#include "platform/syssound.h"

#include <canberra.h>

#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/files.h"

namespace {
ca_context* context = nullptr; // made by the main thread on the first request

void play(std::string path) {
    ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, path.c_str(),
                    CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
}
} // namespace

// Only the given file is played: a missing one gives silence, never a
// substitute event sound; a missing or busy sound service drops the request.
void systemSoundPlay(const std::string& wavPath) {
    char full[PATH_MAX];
    if (!realpath(fileNativePath(wavPath).c_str(), full)) return;
    if (!context && ca_context_create(&context) != CA_SUCCESS) {
        context = nullptr;
        return;
    }
    try {
        std::thread(play, std::string(full)).detach();
    } catch (...) { // no thread to be had: silence, as with a busy driver
    }
}
