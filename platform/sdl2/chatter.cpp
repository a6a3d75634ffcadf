// The sound library under SDL's audio and the movie player's sound output is
// ALSA's; its configuration lines ("ALSA lib ... cannot find card") go
// through one handler per process, which a quiet run replaces.
#include "platform/chatter.h"

#include <alsa/asoundlib.h>

namespace {
bool shown = false;

void keepQuiet(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void libraryChatterShow(bool show) {
    shown = show;
    snd_lib_error_set_handler(show ? nullptr : keepQuiet);
}

bool libraryChatterShown() {
    return shown;
}
