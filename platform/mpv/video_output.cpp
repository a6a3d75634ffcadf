#include "platform/mpv/mpv_output.h"

#include "platform/mpv/mpv_property.h"
#include "platform/x11/x11_direct.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The decoder named in $VELANDOR_HWDEC (to try one decoder; the tests name a
// decoder that does not exist to see the fallback); null: none named.
const char* hwdecNamedByUser() {
    const char* named = std::getenv("VELANDOR_HWDEC");
    return named && *named ? named : nullptr;
}

// libmpv's own safe choice ("auto-safe") probes each decoder it knows in
// turn, and two of those probes write to standard error from inside their
// libraries when they fail, with no switch to keep them quiet: CUDA's loader
// ("Cannot load libcuda.so.1") where NVIDIA's driver is not installed, and
// libvdpau ("Failed to open VDPAU backend ...") where its back-end is not.
// So the automatic choice is libmpv's only where CUDA's library loads (its
// first probe, NVDEC, then finds NVIDIA's decoder; VDPAU, last in its list,
// has NVIDIA's back-end there), and VA-API elsewhere, the decoder of Intel,
// AMD and nouveau, which fails quietly where there is none. A decoder named
// by the user is asked for as named.
const char* automaticHwdec() {
    // Left loaded when found: the player loads it for its probe anyway.
    static const char* chosen =
        dlopen("libcuda.so.1", RTLD_LAZY | RTLD_LOCAL) ? "auto-safe" : "vaapi";
    return chosen;
}

const char* hwdecWanted() {
    const char* named = hwdecNamedByUser();
    return named ? named : automaticHwdec();
}

// A decoder asked for by name, not libmpv's automatic choice nor none.
bool hwdecNamed(const char* hwdec) {
    return std::strncmp(hwdec, "auto", 4) != 0 && std::strcmp(hwdec, "no") != 0;
}
} // namespace

bool mpvGpuPathWanted(MovieOutput chosen, _XDisplay* x11) {
    if (chosen != MovieOutput::automatic) return chosen == MovieOutput::gpu;
    return x11DirectRendering(x11);
}

bool mpvSetOutputOptions(mpv_handle* mpv, bool gpu, bool forced) {
    if (!gpu) {
        mpv_set_option_string(mpv, "vo", "x11");
        mpv_set_option_string(mpv, "hwdec", "no");
        return true;
    }
    // Where OpenGL cannot start, libmpv goes on with the next output in the
    // list, so the picture never goes missing; the load then starts again
    // on the CPU path. Only the X11 EGL context: libmpv would otherwise also
    // try Wayland and the console's own display (DRM), which are not ours.
    const char* options[][2] = {
        {"vo", "gpu,x11"},
        {"gpu-api", "opengl"},
        {"gpu-context", "x11egl"},
        {"opengl-sw", forced ? "yes" : "no"},
    };
    for (auto& option : options)
        mpv_set_option_string(mpv, option[0], option[1]);
    return mpv_set_option_string(mpv, "hwdec", hwdecWanted()) >= 0;
}

const char* mpvGpuPathFailure(mpv_handle* mpv) {
    if (mpvStringProperty(mpv, "current-vo") != "gpu") return "no OpenGL output";
    // The automatic choice that finds no decoder decodes in software on
    // this path. A decoder that fails later, in the middle of a movie, is
    // left by libmpv for software decoding on its own; the picture goes on.
    const char* hwdec = hwdecNamedByUser();
    if (hwdec && hwdecNamed(hwdec) && mpvStringProperty(mpv, "hwdec-current") != hwdec)
        return "the hardware decoder did not start";
    return nullptr;
}
