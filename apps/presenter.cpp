#include "shell/build_variant.h"
#include "shell/program.h"

// The speaker advances every hold; the finale runs after the credits.
extern const Build kBuild = Build::presenter;

int main(int argc, char* argv[]) {
    return runProgram(argc, argv);
}
