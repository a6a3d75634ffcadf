#pragma once

// Once per tick, first in the main loop: examines keyboard and mouse, acts on
// released keys (Escape leaves the show and does not return), then draws the
// diagnostics overlay.
void presenterKeysStep();
