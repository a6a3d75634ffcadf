#include "platform/sound.h"

#include "platform/files.h"
#include "platform/openal/decode.h"

#include <AL/alc.h>

#include <algorithm>
#include <cstring>

// What can be asked of OpenAL and of sound files without the mixer running.

// Names as OpenAL lists them: a list of texts, each ended by a zero, the last
// followed by a second zero. The full list where the extension offers it.
std::vector<std::string> soundDeviceNames() {
    bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
    const ALCchar* list =
        alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    std::vector<std::string> names;
    for (const ALCchar* name = list; name && *name; name += std::strlen(name) + 1)
        names.push_back(name);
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
