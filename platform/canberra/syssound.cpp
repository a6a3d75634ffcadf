// System sound player through libcanberra, the desktop's event-sound service.
// Opening the sound device can wait on a busy or slow driver, so each request
// runs on a short-lived thread of its own: the caller never waits.
//
// One context serves every request and is never destroyed: destroying a
// context unloads its output driver while the driver's own playing thread may
// still be closing the device, and that thread then runs in unmapped code (a
// crash seen whenever a sound server made the device close slowly). A sound
// plays to its end on the context's driver thread.
//
// The library is loaded at the first request, not at the program's start: a
// show that plays no system sound never maps it. A missing library is a
// missing sound service: silence.
#include "platform/syssound.h"

#include <canberra.h>
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/files.h"

namespace {
constexpr const char* canberraLibrary = "libcanberra.so.0"; // the ABI the header describes
ca_context* context = nullptr; // made by the main thread on the first request
decltype(&ca_context_play) contextPlay = nullptr;

// A context of the library, loaded once (it stays loaded); null when either cannot be had.
ca_context* createContext() {
    static void* library = dlopen(canberraLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    auto create =
        reinterpret_cast<decltype(&ca_context_create)>(dlsym(library, "ca_context_create"));
    contextPlay = reinterpret_cast<decltype(&ca_context_play)>(dlsym(library, "ca_context_play"));
    ca_context* made = nullptr;
    if (!create || !contextPlay || create(&made) != CA_SUCCESS) return nullptr;
    return made;
}

void play(std::string path) {
    contextPlay(context, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                "never", nullptr);
}
} // namespace

// Only the given file is played: a missing one gives silence, never a
// substitute event sound; a missing or busy sound service drops the request.
void systemSoundPlay(const std::string& wavPath) {
    char full[PATH_MAX];
    if (!realpath(fileNativePath(wavPath).c_str(), full)) return;
    if (!context) context = createContext();
    if (!context) return;
    try {
        std::thread(play, std::string(full)).detach();
    } catch (...) { // no thread to be had: silence, as with a busy driver
    }
}
