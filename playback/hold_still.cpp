#include "playback/hold_still.h"

#include "platform/clock.h"
#include "platform/movie.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/show_state.h"

HoldStill holdStill;

namespace {
void handBack() {
    movieHideStill(mainMovie);
    holdStill.hold = -1;
}
} // namespace

void holdStillShow(int hold) {
    if (!movieShowStill(mainMovie, hold)) {
        if (holdStill.hold >= 0) handBack(); // an earlier target's still would mislead
        return;
    }
    holdStill.hold = hold;
    holdStill.shownSince = clockNow();
}

void holdStillStep() {
    if (holdStill.hold < 0) return;
    bool headsElsewhere = show.activeHold != holdStill.hold;
    bool standing = movieStandsOn(mainMovie, holdSlot(holdStill.hold).frame);
    bool tooLong = clockSince(clockNow(), holdStill.shownSince) >= holdStillLongestMs;
    if (headsElsewhere || standing || tooLong) handBack();
}

int holdStillDueIn() {
    return holdStill.hold >= 0 ? 0 : -1;
}
