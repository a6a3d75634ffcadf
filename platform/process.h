#pragma once

// The process. Main thread only.
void processStart(); // sets up the non-device facilities (windows, files, threads, images, fonts)
[[noreturn]] void processExit(int code); // releases every platform object and ends the process
