/*
 * Holds the show's state record and resets it by assigning a fresh one.
 */
#include "show/show_state.h"

ShowState show;

void resetShowState() {
    show = ShowState{};
}
