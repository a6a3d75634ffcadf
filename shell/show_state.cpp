/*
 * Defines the one global ShowState and resets it by assigning a fresh value.
 */
#include "shell/show_state.h"

ShowState show;

void resetShowState() {
    show = ShowState{};
}
