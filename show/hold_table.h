#pragma once
#include <cstdint>
#include <string>

// The hold points of the talk: frames of the main movie at which the show
// pauses. Filled at start-up, read-only afterwards; the kiosk restart leaves it.
struct HoldPoint {
    int16_t active = 0;         // 1: a registered hold point
    int32_t frame = 0;          // main-movie frame, counted from 0
    std::string label;          // the hold's name in the talk
    int32_t loopFrom = -1;      // frames loopFrom..frame repeat at the hold; -1: a still hold
    int32_t advanceAfterMs = 0; // ms after arrival the show moves on; 0: the build's own rule
};

constexpr int holdIndexLimit = 100;               // show.holdLimit at start-up
constexpr int holdSlotCount = holdIndexLimit + 1; // indices 0 to holdIndexLimit
constexpr int maxHolds = holdIndexLimit;          // registrable: indices 0 to holdLimit - 1

void createHoldTable(); // every slot empty
// 0 <= index < holdLimit: the slot gets the hold point; any other index is ignored.
void registerHoldPoint(int index, int frame, const std::string& label);
// The talk's holds (talk/talk.h), from index 0, with their loops and waits.
void registerTalkHoldPoints();
// The slot at index; an index outside the table reads as an empty slot.
const HoldPoint& holdSlot(int index);
