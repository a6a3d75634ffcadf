#include "show/hold_table.h"

#include <array>
#include <cmath>

#include "show/show_state.h"
#include "talk/talk.h"

namespace {
std::array<HoldPoint, holdSlotCount> holdTable;
const HoldPoint emptySlot;

} // namespace

void createHoldTable() {
    holdTable.fill(HoldPoint{});
}

void registerHoldPoint(int index, int frame, const std::string& label) {
    // With holdLimit at 100, index 100 is refused although the table has that slot.
    if (index < 0 || index >= show.holdLimit || index >= holdSlotCount) return;
    holdTable[index] = HoldPoint{1, frame, label};
}

void registerTalkHoldPoints() {
    int index = 0;
    for (const TalkHold& hold : talk.holds) {
        registerHoldPoint(index, hold.frame, hold.label);
        if (index < show.holdLimit && index < holdSlotCount) {
            holdTable[size_t(index)].loopFrom = hold.loopFrom;
            holdTable[size_t(index)].advanceAfterMs =
                int32_t(std::lround(hold.advanceAfter * 1000));
        }
        ++index;
    }
}

const HoldPoint& holdSlot(int index) {
    if (index < 0 || index >= holdSlotCount) return emptySlot;
    return holdTable[index];
}
