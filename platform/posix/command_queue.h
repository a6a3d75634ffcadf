#pragma once
#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/remote.h"

// Shared between the real platform's remote controls only: the commands a
// listener's thread received, waiting for the main thread. Bounded: with
// commandQueueLimit waiting, a newer command is dropped.
constexpr size_t commandQueueLimit = 64;
struct CommandQueue {
    std::mutex lock;
    std::deque<RemoteCommand> commands;
};
// Listener thread: queues the command and raises the main loop's wake-up, so
// that a paced loop takes it without waiting out its tick.
void commandQueuePut(CommandQueue& queue, const RemoteCommand& command);
bool commandQueueTake(CommandQueue& queue, RemoteCommand& command); // main thread; false: none
