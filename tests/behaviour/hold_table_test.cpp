// Registering hold points: bounds and overwriting.
#include "show/hold_table.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/support/show_records.h"

namespace {
TEST(HoldTable, RegistrationBoundsAndOverwrite) {
    resetShowForTest();
    for (int index : {-1, 100, 101, 5000})
        registerHoldPoint(index, 42, "x");
    // Slot 100 can be read but not registered, so the loop includes it: registration takes 0 to
    // 99.
    for (int index = 0; index <= 100; ++index)
        EXPECT_EQ(holdSlot(index).active, 0) << index;
    EXPECT_EQ(holdSlot(-1).active, 0); // outside the table reads as empty
    EXPECT_EQ(holdSlot(101).frame, 0);

    registerHoldPoint(99, 10, "first");
    registerHoldPoint(99, 20, "second");
    EXPECT_EQ(holdSlot(99).active, 1);
    EXPECT_EQ(holdSlot(99).frame, 20);
    EXPECT_EQ(holdSlot(99).label, "second");
    registerHoldPoint(0, 749, "Atomhüllemodell");
    EXPECT_EQ(holdSlot(0).label, "Atomhüllemodell");
}

TEST(HoldTable, TalkFramesRiseWithGapsOverThreeFrames) {
    prepareShow(); // the built-in talk's holds registered
    // Going back rewinds to 3 frames before a hold, so with a gap of 3 or less it would land on or
    // before the previous hold. The loop starts at 1 to have a predecessor; holds 0 to 25 are
    // registered.
    for (int index = 1; index < 26; ++index)
        EXPECT_GT(holdSlot(index).frame - holdSlot(index - 1).frame, 3) << index;
    EXPECT_EQ(holdSlot(talk.zeroKeyHold).frame, 2511);
    EXPECT_EQ(holdSlot(26).active, 0);
}
} // namespace
