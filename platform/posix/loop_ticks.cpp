#include "platform/loop.h"

namespace {
uint32_t ticksBegun = 0; // main thread; wraps, so compared only by unsigned difference
} // namespace

void loopTickBegan() {
    ++ticksBegun;
}

uint32_t loopTicksBegun() {
    return ticksBegun;
}
