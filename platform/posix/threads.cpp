#include "platform/threads.h"

#include <atomic>
#include <thread>

namespace {
constexpr int maxThreads = 16;
// running[n] is written by thread n when its procedure returns, read by the main thread.
std::atomic<bool> running[maxThreads + 1];
int threadCount = 0;
} // namespace

int threadStart(int (*procedure)(int), int argument) {
    if (!procedure || threadCount >= maxThreads) return 0;
    int number = ++threadCount;
    running[number] = true;
    try {
        std::thread([=] {
            procedure(argument);
            running[number] = false;
        }).detach();
    } catch (...) { // the system refused a thread: report it as never started
        running[number] = false;
        return 0;
    }
    return number;
}

bool threadRunning(int thread) {
    if (thread <= 0 || thread > threadCount) return false;
    return running[thread];
}
