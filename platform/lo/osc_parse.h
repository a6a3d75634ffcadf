#pragma once
#include <cstddef>

#include "platform/remote.h"

// Shared between the OSC receiver and its fuzz target: one datagram as liblo
// reads it, to the command it names. False for a malformed datagram, a bundle,
// another path, or /velandor/hold without a whole hold number 0 to 100 (an
// int32, int64, float or double argument) as its first argument.
bool oscCommand(const void* data, size_t size, RemoteCommand& command);
