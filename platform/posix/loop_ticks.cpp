#include "platform/loop.h"

namespace {
int ticksBegun = 0; // main thread; wraps after years of ticks, compared only by difference
} // namespace

void loopTickBegan() {
    ++ticksBegun;
}

int loopTicksBegun() {
    return ticksBegun;
}
