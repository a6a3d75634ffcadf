/*
 * Holds the movie frames at which the talk stops, in a fixed array addressed by slot number.
 * createHoldTable empties it, registration fills it, and holdSlot hands out entries for reading.
 * show.holdLimit must be set before registering, since it decides which slots are accepted.
 */
#include "playback/hold_table.h"

#include <array>

#include "shell/show_state.h"

namespace {
std::array<HoldPoint, holdSlotCount> holdTable;
const HoldPoint emptySlot;

struct TalkHold {
    int frame;
    const char* label;
};

// Frames rise strictly with the index; the Back key relies on the hold below
// lying more than 3 frames earlier.
constexpr TalkHold talkHolds[] = {
    {749, "Gliederung"},
    {855, "Gliederung2"},
    {941, "Atomhüllemodell"},
    {1021, "Welt ohne Götter?"},
    {1100, "4 Elemente (Plasma fest flüssig gas"},
    {1202, "Statistik Energieressourcen"},
    {1609, "Kernfusion simulation knapp vorher"},
    {1658, "Kernfusion simulaton"},
    {1696, "Massendeffekt simmulation knapp vorher"},
    {1770, "massendeffekt sim."},
    {1889, "Sonnendaten"},
    {2015, "Reaktor obenansicht"},
    {2087, "Tokamak innen"},
    {2148, "Stellarator-plakat1"},
    {2184, "Trägheitseinschluss bilder"},
    {2227, "Trägheitseinschluss Hallen-gebäude"},
    {2305, "Pendrauk Sonolumineszenz"},
    {2330, "Gesamtbild Sonolumineszenz"},
    {2359, "Sonolum. 1 u. 2 (auf gr. plakat..)"},
    {2379, "Sonolum 3456 (auf gr. Plakat)."},
    {2403, "Sonolum Groß-mittebild. (auf gr. Plakat)"},
    {2447, "Vorteile"},
    {2477, "Nachteile"},
    {2511, "Techniken"},
    {3396, "Abspann-ende"},
    {3403, "Ende.."},
};
} // namespace

void createHoldTable() {
    holdTable.fill(HoldPoint{});
}

// Indexes outside the limit or the array are dropped silently: with a holdLimit of 10, slots 0 to
// 9 can be filled. Registering a slot again replaces it.
void registerHoldPoint(int index, int frame, const std::string& label) {
    if (index < 0 || index >= show.holdLimit || index >= holdSlotCount) return;
    holdTable[index] = HoldPoint{1, frame, label};
}

// The position in the list is the slot: frame 749 goes to slot 0, 855 to slot 1.
void registerTalkHoldPoints() {
    int index = 0;
    for (const TalkHold& hold : talkHolds)
        registerHoldPoint(index++, hold.frame, hold.label);
}

// A bad index yields the shared empty slot, so callers can use the reference unchecked.
const HoldPoint& holdSlot(int index) {
    if (index < 0 || index >= holdSlotCount) return emptySlot;
    return holdTable[index];
}
