#pragma once

// Once per tick, first of the show's steps: examines keyboard and mouse and
// acts on released keys (Escape leaves the show and does not return).
void presenterKeysStep();

constexpr int backLeadFrames = 3; // Back lands this many frames before the lower hold
