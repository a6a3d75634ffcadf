#pragma once
#include <cstdint>

// A hold's still over the main movie while the player moves to that hold:
// Back, a jump to a hold already passed and a jump straight to a hold far
// ahead show the target's picture at once, from the hold stills decoded ahead
// (platform/stills.h, still i being hold i's frame, as the console draws them),
// and the player's own picture comes back once it stands exactly on the hold's
// frame. A still not decoded yet shows nothing: the player's picture stays.
// Written by this step alone; lives from start-up to exit.
struct HoldStill {
    int hold = -1;          // the hold whose still is over the movie; -1: none
    int32_t shownSince = 0; // ShowClock ms when it was shown
};
extern HoldStill holdStill;

void holdStillShow(int hold);
// Once per tick, after the hold step: hands the screen back to the player
// once it stands on the frame of the hold shown, at once when the show heads
// for another hold, and after holdStillLongestMs whatever the player does.
void holdStillStep();
int holdStillDueIn(); // 0 while a still is shown (the step looks every tick), -1 otherwise
constexpr int holdStillLongestMs = 10000; // a seek that takes longer has failed
