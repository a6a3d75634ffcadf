#include "platform/threads.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
constexpr int maxThreads = 16;
// running[n] is set by the main thread before thread n starts and cleared by
// thread n when its procedure has returned; read by the main thread.
std::atomic<bool> running[maxThreads + 1];
int threadCount = 0; // main thread only

// A procedure that fails with an exception counts as returned: the main
// thread only ever learns that it is no longer running.
void runThread(int (*procedure)(int), int argument, int number) {
    try {
        procedure(argument);
    } catch (...) {
    }
    running[number].store(false, std::memory_order_release);
}
} // namespace

int threadStart(int (*procedure)(int), int argument) {
    if (!procedure || threadCount >= maxThreads) return 0;
    int number = ++threadCount;
    running[number].store(true, std::memory_order_release);
    try {
        std::thread(runThread, procedure, argument, number).detach();
    } catch (...) { // the system refused a thread: report it as never started
        running[number].store(false, std::memory_order_release);
        return 0;
    }
    return number;
}

bool threadRunning(int thread) {
    if (thread <= 0 || thread > threadCount) return false;
    return running[thread].load(std::memory_order_acquire);
}

bool threadWaitEnd(int thread, int timeoutMs) {
    constexpr auto pollStep = std::chrono::milliseconds(2);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (threadRunning(thread)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pollStep);
    }
    return true;
}
