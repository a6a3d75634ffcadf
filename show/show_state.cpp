#include "show/show_state.h"

#include "talk/talk_clock.h"

ShowState show;

void resetShowState() {
    show = ShowState{};
    talkClock = TalkClock{};
}
