#pragma once

// Shared between the real platform's facilities only: a wake-up that any
// thread may raise (a movie player's thread when it has news) and the main
// loop's wait watches. Raised wake-ups add up until taken.
void wakeRaise();     // any thread
int wakeDescriptor(); // readable while a wake-up is pending; -1 when none could be made
void wakeTake();      // main thread: forgets the pending wake-ups
