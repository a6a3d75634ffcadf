#include "overlay/overlay.h"

// Until the overlay exists nothing is drawn.
void drawOverlay() {}
