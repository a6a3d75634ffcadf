#pragma once

// Threads. Main thread starts and asks; the procedure runs on its own thread.
int threadStart(int (*procedure)(int), int argument); // thread number, 0 when it could not start
bool threadRunning(int thread); // false once the procedure returned, and for number 0
// Waits until the thread's procedure has returned, at most timeoutMs; true when
// it has (also for number 0). Not cut short by a stop request.
bool threadWaitEnd(int thread, int timeoutMs);
