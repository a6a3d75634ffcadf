#include "shell/program.h"
#include "show/build_variant.h"

// The speaker advances every hold; the finale runs after the credits.
extern const Build kBuild = Build::presenter;

int main(int argc, char* argv[]) {
    return runProgram(argc, argv);
}
