#include "finale/finale.h"

// Until the finale exists the show ends without it.
void setUpTileExplosion() {}
int runExplosion(int) { return 0; }
