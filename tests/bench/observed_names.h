// Forced in front of the benchmark's own copies of the facilities it observes
// (tests/bench/CMakeLists.txt): in those copies the observed calls are
// compiled under these names, and presenter_bench.cpp defines the calls'
// own names around them. A call whose signature changes in its header is then
// defined by nobody, and the benchmark fails to link.
#pragma once
#define displayInit benchRealDisplayInit
#define inputKeyboardRefresh benchRealKeyboardRefresh
#define inputKeyReleased benchRealKeyReleased
#define movieQuery benchRealMovieQuery
#define moviePause benchRealMoviePause
#define movieMoveTo benchRealMovieMoveTo
#define moviePlay benchRealMoviePlay
#define processExit benchRealProcessExit
