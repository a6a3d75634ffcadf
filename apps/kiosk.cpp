#include "shell/build_variant.h"
#include "shell/startup.h"

// Unattended: advances by itself and starts again after the credits until Escape.
extern const Build kBuild = Build::kiosk;

int main() { runShow(); }
