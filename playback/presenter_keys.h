#pragma once

// Once per tick, first in the main loop: examines keyboard and mouse, acts on
// released keys (Escape leaves the show and does not return), then draws the
// diagnostics overlay.
void presenterKeysStep();

constexpr int backLeadFrames = 3; // Back lands this many frames before the lower hold
