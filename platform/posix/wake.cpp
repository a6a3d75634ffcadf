#include "platform/posix/wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace {
// Made at the first use, from whichever thread; a function-local static is
// initialised once, also when two threads get there together.
int descriptor() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}
} // namespace

void wakeRaise() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(descriptor(), &one, sizeof one);
}

int wakeDescriptor() {
    return descriptor();
}

void wakeTake() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t read_ = read(descriptor(), &count, sizeof count);
}
