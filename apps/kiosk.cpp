#include "shell/program.h"
#include "show/build_variant.h"

// Unattended: advances by itself and starts again after the credits until Escape.
extern const Build kBuild = Build::kiosk;

int main(int argc, char* argv[]) {
    return runProgram(argc, argv);
}
