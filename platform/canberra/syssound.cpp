// System sound player through libcanberra: the request is handed to the
// desktop's sound service, which plays it on its own; nothing here waits for it.
#include "platform/syssound.h"

#include <canberra.h>

#include <climits>
#include <cstdlib>

#include "platform/files.h"

namespace {
ca_context* context = nullptr;
bool contextTried = false;

ca_context* soundContext() {
    if (!contextTried) {
        contextTried = true;
        if (ca_context_create(&context) != CA_SUCCESS) context = nullptr;
    }
    return context;
}
} // namespace

// Only the given file is played: a missing one gives silence, never a
// substitute event sound; a missing or busy sound service drops the request.
void systemSoundPlay(const std::string& wavPath) {
    char full[PATH_MAX];
    if (!realpath(fileNativePath(wavPath).c_str(), full)) return;
    ca_context* c = soundContext();
    if (!c) return;
    ca_context_play(c, 0, CA_PROP_MEDIA_FILENAME, full, CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                    nullptr);
}
