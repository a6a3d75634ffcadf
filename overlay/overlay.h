#pragma once

// Diagnostics overlay: four lines in the top-left corner while overlayVisible is 1.
void drawOverlay(); // once per tick, last in the key step
