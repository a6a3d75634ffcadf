#include "shell/launcher.h"

// Until the launcher window exists the show starts at once in full quality.
void runLauncher() {}
