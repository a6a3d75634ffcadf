#pragma once
#include <string>

// The program: start-up sequence, intro phase and main loop. Never returns;
// the process ends inside endShow.
[[noreturn]] void runShow();

// The main movie of the chosen quality, as the talk names it.
const std::string& mainMoviePath();
// A main movie that cannot be loaded ends the show as a failure, named.
[[noreturn]] void movieFailure(const std::string& path);
