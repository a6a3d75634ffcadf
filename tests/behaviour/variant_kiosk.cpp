/*
 * Fixes the build variant of the program it is linked into as kiosk.
 */
#include "show/build_variant.h"

// Without `extern`, a namespace-scope const would have internal linkage and be invisible
// elsewhere.
extern const Build kBuild = Build::kiosk;
