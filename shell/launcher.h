#pragma once
#include <string>

// The launcher window with the movie preload. Returns when the start button
// was clicked, with lowQuality, screenWidth and screenHeight set; a closed
// window ends the program through endShow. Main thread.
void runLauncher();

// The quality the start button starts with: low takes the talk's low-quality
// movie at 800 x 600, where the talk has one.
void chooseQuality(bool low);

// Hands a WAV file to the system's sound player and returns at once.
void playWavFile(const std::string& path);
