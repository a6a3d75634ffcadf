#include "platform/sound.h"

#include "platform/files.h"
#include "platform/sdl2/sdl_sound.h"
#include "platform/sdl2/sdl_sound_decode.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>

// What can be asked of the audio driver and of sound files without the mixer
// running.

bool soundAudioInit() {
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    // The names a sound server shows for the program and its stream.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, program_invocation_short_name);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Music and effects");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Names as the driver lists them (a sound server's device descriptions).
std::vector<std::string> soundDeviceNames() {
    std::vector<std::string> names;
    if (!soundAudioInit()) return names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.push_back(name);
    return names;
}

bool soundDeviceKnown(const std::string& name) {
    std::vector<std::string> names = soundDeviceNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool soundProbe(const std::string& path, double& seconds) {
    DecodedSound pcm;
    if (!decodeSoundFile(fileNativePath(path), pcm) || pcm.rate <= 0 || pcm.channels <= 0)
        return false;
    seconds = double(pcm.bytes.size()) / (2.0 * pcm.channels * pcm.rate);
    return true;
}
