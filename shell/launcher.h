#pragma once
#include <string>

// The launcher window with the movie preload. Returns when the start button
// was clicked, with lowQuality, screenWidth and screenHeight set; a closed
// window ends the program through endShow. Main thread.
void runLauncher();

// The preload thread's procedure: copies the talk's main movie from the working
// directory to tempMoviePath(), replacing an older copy. The argument is not
// used; returns 0 whatever the outcome.
int preloadMovie(int unused);

// The preload thread's number (threads.h); 0 before the launcher ran or when
// the thread could not start.
int preloadThread();

// Hands a WAV file to the system's sound player and returns at once.
void playWavFile(const std::string& path);
