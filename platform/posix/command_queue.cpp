/*
 * Passes commands between threads in arrival order, each put or take holding the queue's lock.
 */
#include "platform/posix/command_queue.h"

#include "platform/posix/wake.h"

void commandQueuePut(CommandQueue& queue, const RemoteCommand& command) {
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (queue.commands.size() >= commandQueueLimit) return;
        queue.commands.push_back(command);
    }
    // Raised after the lock is released, so the woken thread need not wait for it.
    wakeRaise();
}

bool commandQueueTake(CommandQueue& queue, RemoteCommand& command) {
    std::lock_guard<std::mutex> hold(queue.lock);
    if (queue.commands.empty()) return false;
    command = queue.commands.front();
    queue.commands.pop_front();
    return true;
}
