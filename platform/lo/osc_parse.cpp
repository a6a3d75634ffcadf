#include "platform/lo/osc_parse.h"

#include <lo/lo.h>

#include <cmath>
#include <cstring>

namespace {
constexpr int maxHold = 100;
constexpr size_t datagramLimit = 4096; // a desk's command is a few dozen bytes

struct OscPath {
    const char* path;
    RemoteKind kind;
};
constexpr OscPath oscPaths[] = {
    {"/velandor/next", RemoteKind::next},   {"/velandor/back", RemoteKind::back},
    {"/velandor/hold", RemoteKind::hold},   {"/velandor/black", RemoteKind::black},
    {"/velandor/quiet", RemoteKind::quiet}, {"/velandor/normal", RemoteKind::normal},
    {"/velandor/pause", RemoteKind::pause},
};

// The first argument as a whole number; false for another type or a fraction.
bool wholeArgument(lo_message message, double& value) {
    if (lo_message_get_argc(message) < 1) return false;
    const char* types = lo_message_get_types(message);
    lo_arg* arg = lo_message_get_argv(message)[0];
    switch (types[0]) {
    case LO_INT32:
        value = arg->i;
        return true;
    case LO_INT64:
        value = double(arg->h);
        return true;
    case LO_FLOAT:
        value = arg->f;
        break;
    case LO_DOUBLE:
        value = arg->d;
        break;
    default:
        return false;
    }
    // Infinity equals its own floor, hence the finite test; 3.0 passes, 3.5 does not.
    return std::isfinite(value) && value == std::floor(value);
}

bool holdFrom(lo_message message, RemoteCommand& command) {
    double value = -1;
    // The range is checked before the cast, as converting a double that int32_t cannot hold is
    // undefined; 100 passes, 101 does not.
    if (!wholeArgument(message, value) || value < 0 || value > maxHold) return false;
    command = RemoteCommand{RemoteKind::hold, int32_t(value)};
    return true;
}
} // namespace

bool oscCommand(const void* data, size_t size, RemoteCommand& command) {
    if (size == 0 || size > datagramLimit) return false;
    void* bytes = const_cast<void*>(data); // liblo reads it; its signature is not const
    // Points into the datagram itself, and is null when no terminated string starts it.
    const char* path = lo_get_path(bytes, ssize_t(size));
    if (!path) return false;
    const OscPath* found = nullptr;
    for (const OscPath& p : oscPaths)
        if (std::strcmp(path, p.path) == 0) found = &p;
    if (!found) return false;
    int result = 0;
    lo_message message = lo_message_deserialise(bytes, size, &result);
    if (!message) return false;
    bool ok = true;
    // Only a hold reads its argument; the other commands ignore any they carry.
    if (found->kind == RemoteKind::hold)
        ok = holdFrom(message, command);
    else
        command = RemoteCommand{found->kind, 0};
    lo_message_free(message);
    return ok;
}
