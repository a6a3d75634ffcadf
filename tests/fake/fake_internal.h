#pragma once
// Shared between the fake's own files; tests use fake.h.
#include <string>
#include <vector>

namespace fake::internal {
void record(const std::string& entry);
int autoAdvance(); // ms added to the clock per keyboard examination
void resetMovies();
void resetSounds();
void resetInput();
void resetDisplay();
void resetWindows();
void resetFiles();
void resetImages();
void resetSprites();
void beginDrawInto(std::vector<std::string>* drawn); // images: draw calls go to this list
void resetMail();
void resetConsole();
void resetLoop();
void resetMovieScan();
void resetRemote();
void resetLanguage();
// The movie form set for a path (setMovieForm), or the default: 25 frames/s, 4000 frames.
void movieForm(const std::string& path, double& framesPerSecond, int& frameCount);
} // namespace fake::internal
