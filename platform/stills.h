#pragma once
#include <string>
#include <vector>

// Stills: single frames of a movie file, decoded in the background by a player
// of the facility's own with no video output, on a thread at the lowest
// priority, so that the movies being shown are never held up by it. Main
// thread calls; the pictures are drawn by the console (console.h).
// Still i is frame frames[i] (counted from 0 as movies count them); a negative
// frame makes no still. The stills are made in rising order of i. A second
// call before stillsRelease does nothing.
void stillsMake(const std::string& path, const std::vector<int>& frames);
bool stillsReady(int still); // decoded; false for a number with no still
void stillsRelease();        // stops the worker (waits for the frame in hand) and frees all
