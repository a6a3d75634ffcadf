// libFuzzer target for the sound loader's decoder: every input is written to
// one temporary file and decoded as the mixer would decode a show's sound file.
// Any result is acceptable; a crash, a sanitizer report or a hang is not.
#include "platform/sdl2/sdl_sound_decode.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
struct Scratch {
    int fd = -1;
    std::string path;
};

Scratch openScratch() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/sound_decode_fuzz.XXXXXX";
    Scratch s;
    s.fd = mkstemp(pattern.data());
    if (s.fd < 0) std::abort();
    s.path = pattern;
    return s;
}

Scratch scratch;

void removeScratch() {
    unlink(scratch.path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = openScratch();
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(scratch.fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = pwrite(scratch.fd, data + done, size - done, off_t(done));
        if (wrote <= 0) std::abort();
        done += size_t(wrote);
    }
    DecodedSound sound;
    if (decodeSoundFile(scratch.path, sound)) {
        // A decoded sound is whole frames of 16-bit samples, one or two channels.
        size_t frame = size_t(sound.channels) * 2;
        if (sound.channels < 1 || sound.channels > 2 || sound.bytes.size() % frame != 0)
            std::abort();
    }
    return 0;
}
