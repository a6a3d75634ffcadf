#pragma once
#include <string>

// The temporary copy of the main movie, made by the preload thread while the
// launcher is open and removed when the program ends.

// The copy's path, composed afresh at each use.
std::string tempMoviePath();

// The preload thread's procedure: copies the talk's main movie from the working
// directory to tempMoviePath(), replacing an older copy. The argument is not
// used; returns 0 whatever the outcome.
int preloadMovie(int unused);

// Starts the preload thread; main thread, once, from the launcher.
void preloadStart();
// The preload thread's number (threads.h); 0 before the launcher ran or when
// the thread could not start.
int preloadThread();
