#include "playback/presenter_keys.h"

#include <initializer_list>

#include "console/console_overview.h"
#include "overlay/overlay.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "playback/hold_still.h"
#include "playback/show_end.h"
#include "playback/shutdown.h"
#include "show/build_variant.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "talk/talk.h"
#include "talk/talk_clock.h"

namespace {
constexpr int digitCount = 9; // digits 1 to 9 name holds 1 to 9
constexpr float quietMusic = 0.1f;
constexpr float normalMusic = 1.0f;

// Keys tested left to right; the first release ends the test, the releases of
// the keys after it stay pending for a later tick.
bool firstReleased(std::initializer_list<int> keys) {
    for (int code : keys)
        if (inputKeyReleased(code)) return true;
    return false;
}

// Left arrow moves forward as the launcher's text promises. A presentation
// remote sends Page Down for "next": the remote profile swaps the two keys.
int pageKey(bool next) {
    bool swapped = options.keys == KeyProfile::remote;
    return next != swapped ? key::pageUp : key::pageDown;
}

void setBlack(int32_t black) {
    show.screenBlack = black;
    displaySetBlack(black != 0);
}

// Next and Back on a black screen only bring the picture back: the hold stands.
bool pictureBack() {
    if (!show.screenBlack) return false;
    setBlack(0);
    return true;
}

[[noreturn]] void leaveShow() {
    if (show.currentFrame >= talk.finaleFromFrame) escapeWithFinale();
    endShow();
}

// Below hold 0 there is no hold to step back to: targetHold goes to -1 (the
// controller clamps it to 0) and the movie is not moved.
void stepBack() {
    show.targetHold--;
    if (show.targetHold < 0) return;
    show.currentFrame = holdSlot(show.targetHold).frame - backLeadFrames;
    movieMoveTo(mainMovie, show.currentFrame);
    holdStillShow(show.targetHold);
}

// A jump forward past the hold below the target (a digit, a hold jump) goes
// straight to the target's frame with one exact seek, as fast as the player's
// own, its still shown meanwhile: the Parts' way, moving to the hold below and
// playing on from there, would add the whole stretch between the two at the
// movie's pace. With the movie already at or past the hold below (the next
// hold, or a second Next before the hold in between was reached, which the
// controller's guard serves) the movie plays on into the target as before.
void jumpStraightTo(int hold) {
    if (hold <= 0 || holdSlot(hold).active != 1) return;
    if (show.currentFrame >= holdSlot(hold - 1).frame) return;
    show.currentFrame = holdSlot(hold).frame;
    movieMoveTo(mainMovie, show.currentFrame);
    holdStillShow(hold);
}

// Where the show stands on hold `hold` now: the controller holds it there.
bool standingOn(int hold) {
    return show.targetHold == hold && show.currentFrame == holdSlot(hold).frame;
}

bool behindTheShow(int hold) {
    return holdSlot(hold).frame <= show.currentFrame && !standingOn(hold);
}

// A hold at or behind the show is reached as Back reaches one, from
// backLeadFrames before it, so that the movie plays into it (the controller
// never moves the movie backward), its still shown meanwhile.
void reachBehind(int hold) {
    int frame = holdSlot(hold).frame;
    show.currentFrame = frame > backLeadFrames ? frame - backLeadFrames : 0;
    movieMoveTo(mainMovie, show.currentFrame);
    holdStillShow(hold);
}

// Every digit is tested in every tick, so the last one tested wins. A digit
// names a hold only where the talk has one; 0 names the talk's zeroKeyHold.
// A hold behind the show is reached as a jump back reaches it: the picture
// then is that hold's, where the show once only paused where it stood and
// counted itself on the hold with another picture on the screen. After Back
// in the same tick the movie stays where Back put it.
void digitKeys(bool backMoved) {
    int named = -1;
    for (int digit = 1; digit <= digitCount; ++digit)
        if (inputKeyReleased(key::digit1 + digit - 1) && holdSlot(digit).active == 1) named = digit;
    if (inputKeyReleased(key::digit0) && talk.zeroKeyHold >= 0) named = talk.zeroKeyHold;
    if (named < 0) return;
    bool behind = behindTheShow(named);
    show.targetHold = named;
    if (backMoved) return;
    if (behind)
        reachBehind(named);
    else
        jumpStraightTo(named);
}

// A jump to a hold (a remote's, G NUMBER Return, the console's overview) goes
// only where the talk has that hold, and ends on that hold's picture: a black
// screen comes back, and a hold at or behind the show is reached as Back
// reaches one. Kiosk: the hold gets a wait of its own once reached, not the
// rest of one still running.
void holdJump() {
    int hold = inputHoldJump();
    if (hold < 0 || holdSlot(hold).active != 1) return;
    if (show.screenBlack) setBlack(0);
    if (kBuild == Build::kiosk) {
        show.holdReached = 0;
        show.advanceStage = AdvanceStage::idle;
    }
    bool behind = behindTheShow(hold);
    show.targetHold = hold;
    if (behind)
        reachBehind(hold);
    else
        jumpStraightTo(hold);
}
constexpr int keypadDigits[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73}; // 0 to 9
constexpr int maxEntryDigits = 3; // holds are numbered below holdSlotCount

// The digit released, main row or keypad, 0 to 9; -1: none. One a test.
int releasedDigit() {
    if (inputKeyReleased(key::digit0) || inputKeyReleased(keypadDigits[0])) return 0;
    for (int digit = 1; digit <= 9; ++digit)
        if (inputKeyReleased(key::digit1 + digit - 1) || inputKeyReleased(keypadDigits[digit]))
            return digit;
    return -1;
}

// G, a number, Return: straight to that hold, through the remotes' hold jump.
// While a number is typed its digits, Return and Escape are the entry's (Escape
// drops it), so they reach neither the digit keys, Next nor the way out.
void holdEntryStep() {
    if (inputKeyReleased(key::g)) {
        show.holdEntry = 0;
        show.holdEntryDigits = 0;
    }
    if (show.holdEntry < 0) return;
    for (int digit = releasedDigit(); digit >= 0; digit = releasedDigit())
        if (show.holdEntryDigits < maxEntryDigits) {
            show.holdEntry = show.holdEntry * 10 + digit;
            show.holdEntryDigits++;
        }
    if (inputKeyReleased(key::escape)) {
        show.holdEntry = -1;
        return;
    }
    if (!firstReleased({key::enter, key::keypadEnter})) return;
    if (show.holdEntryDigits > 0) inputInjectHoldJump(show.holdEntry);
    show.holdEntry = -1;
}
} // namespace

void presenterKeysStep() {
    inputKeyboardRefresh();
    inputMouseRefresh();
    holdEntryStep();
    consoleOverviewKeys();
    if (inputKeyReleased(key::escape)) leaveShow();
    if (firstReleased({key::b, key::period})) setBlack(show.screenBlack ? 0 : 1);
    if (firstReleased({pageKey(true), key::right, key::up, key::enter, key::left}) &&
        !pictureBack())
        show.targetHold++;
    bool back = firstReleased({pageKey(false), key::backspace}) && !pictureBack();
    if (back) stepBack();
    digitKeys(back);
    holdJump();
    if (inputKeyReleased(key::space)) show.musicLevelFactor = quietMusic;
    if (firstReleased({key::leftControl, key::rightControl})) show.musicLevelFactor = normalMusic;
    if (inputKeyReleased(key::f1)) toggleOverlay();
    if (inputKeyReleased(key::p)) talkClockTogglePause(talkClock, clockNow());
}
