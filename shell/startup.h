#pragma once

// The program: start-up sequence, intro phase and main loop. Never returns;
// the process ends inside endShow.
[[noreturn]] void runShow();
