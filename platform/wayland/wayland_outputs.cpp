/*
 * Turns the compositor's xdg-output events into a list of named rectangles. The registry callback
 * collects bound objects in a Registry local to the call, and readOutputs then hangs a listener on
 * each output whose callbacks write into its seen part. The callbacks run inside the round trips
 * on the calling thread, so the data needs no lock. A failure at any stage gives an empty list.
 */
#include "platform/wayland_outputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "xdg-output-client.h"

// One connection per call: the registry names the outputs and the xdg-output
// manager; a first round trip binds them, a second brings each output's name
// and logical place. Nothing is kept between calls.
namespace {
constexpr uint32_t outputVersion = 2;    // wl_output's own events are not read
constexpr uint32_t xdgOutputVersion = 3; // the name came with version 2
constexpr uint32_t xdgOutputNameVersion = 2;

// xdg stays null until readOutputs asks for it, which releaseAll has to allow for.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    WaylandOutput seen;
};

struct Registry {
    std::vector<Output> outputs;
    zxdg_output_manager_v1* manager = nullptr;
    uint32_t managerVersion = 0;
};

// Called once for each global the compositor announces. Binding above the announced version is a
// protocol error, hence the minimum: an output offered at version 4 is bound at 2, one offered at
// 1 stays at 1.
void globalAdded(void* data, wl_registry* registry, uint32_t id, const char* interface,
                 uint32_t version) {
    auto* r = static_cast<Registry*>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        Output o;
        o.output = static_cast<wl_output*>(
            wl_registry_bind(registry, id, &wl_output_interface, std::min(version, outputVersion)));
        r->outputs.push_back(o);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        // Kept because readOutputs must know whether the bound version sends names at all.
        r->managerVersion = std::min(version, xdgOutputVersion);
        r->manager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, id, &zxdg_output_manager_v1_interface, r->managerVersion));
    }
}

// libwayland calls listener entries without checking for null, so ignored events need an empty
// function too.
void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {globalAdded, globalRemoved};

void placed(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->x = x;
    o->y = y;
}

void sized(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* o = static_cast<WaylandOutput*>(data);
    o->width = width;
    o->height = height;
}

// Nothing to commit here: the values are read only after the whole round trip.
void done(void*, zxdg_output_v1*) {}

void named(void* data, zxdg_output_v1*, const char* name) {
    static_cast<WaylandOutput*>(data)->name = name ? name : "";
}

void described(void*, zxdg_output_v1*, const char*) {}

// The entries must stand in the order of the protocol's events.
const zxdg_output_v1_listener xdgOutputListener = {placed, sized, done, named, described};

void releaseAll(Registry& r) {
    for (Output& o : r.outputs) {
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        wl_output_destroy(o.output);
    }
    if (r.manager) zxdg_output_manager_v1_destroy(r.manager);
}

// The outputs' xdg-output objects are asked for once the registry is read.
bool readOutputs(wl_display* display, Registry& r) {
    if (!r.manager || r.managerVersion < xdgOutputNameVersion) return false;
    for (Output& o : r.outputs) {
        o.xdg = zxdg_output_manager_v1_get_xdg_output(r.manager, o.output);
        zxdg_output_v1_add_listener(o.xdg, &xdgOutputListener, &o.seen);
    }
    // When the round trip returns, the compositor has handled the requests above and its answers
    // have reached the callbacks.
    return wl_display_roundtrip(display) >= 0;
}
} // namespace

std::vector<WaylandOutput> waylandOutputs() {
    std::vector<WaylandOutput> list;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Without this test, libwayland would try its default socket name when the variable is unset.
    if (!name || !*name) return list;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return list;
    Registry r;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &r);
    // The second stage runs only if the first round trip succeeded.
    bool read = wl_display_roundtrip(display) >= 0 && readOutputs(display, r);
    // After a failed read nothing is listed, so a half-filled output does not get out.
    for (const Output& o : r.outputs)
        if (read && !o.seen.name.empty()) list.push_back(o.seen);
    // The objects belong to the connection and must go before it is closed.
    releaseAll(r);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return list;
}
