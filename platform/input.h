#pragma once

// Keyboard and mouse. Main thread only. Keys are numbered by keyboard scan code
// (the numbering of the classic PC keyboard set, extended keys from 128 on).
bool inputKeyboardInit();    // false: no keyboard can be read
bool inputMouseInit();       // false: no mouse can be read
void inputKeyboardRefresh(); // examines all 256 keys at once; no focus: every test is false
void inputMouseRefresh();    // read but never used by the show
// True exactly once per press: at the first test after the key went up, provided
// an earlier examination saw it held. A release stays pending until the key is tested.
bool inputKeyReleased(int scanCode);
// Forgets every press and release not yet tested, also those that came and went
// since the last examination; a key held now counts from the next examination on.
void inputKeyboardDiscard();
// Keys from a remote control, which enter as the keys they stand for: each
// counts as one press and release of that key from the next examination on,
// whether or not the show's window has the focus, until it is tested.
void inputInjectKey(int scanCode);
// A remote's jump straight to a hold, which no key names: from the next
// examination on, inputHoldJump answers it once. A later jump replaces one
// not yet taken.
void inputInjectHoldJump(int hold);
int inputHoldJump(); // the hold asked for and not yet taken, then -1; -1: none

namespace key {
constexpr int escape = 1;
constexpr int digit1 = 2; // digits 1 to 9 are 2 to 10
constexpr int digit0 = 11;
constexpr int minus = 12;
constexpr int equals = 13; // '+' on a US and a German keyboard's neighbour
constexpr int backspace = 14;
constexpr int tab = 15;
constexpr int p = 25;
constexpr int rightBracket = 27; // '+' on a German keyboard
constexpr int g = 34;
constexpr int slash = 53; // '-' on a German keyboard
constexpr int keypadMinus = 74;
constexpr int keypadPlus = 78;
constexpr int keypadEnter = 156;
constexpr int e = 18;
constexpr int enter = 28;
constexpr int b = 48; // a remote's "blank" button sends B or '.'
constexpr int period = 52;
constexpr int leftControl = 29;
constexpr int s = 31;
constexpr int f = 33;
constexpr int h = 35;
constexpr int l = 38;
constexpr int c = 46;
constexpr int space = 57;
constexpr int f1 = 59;
constexpr int f5 = 63; // a remote's start button; no function
constexpr int rightControl = 157;
constexpr int home = 199;
constexpr int up = 200;
constexpr int pageUp = 201;
constexpr int left = 203;
constexpr int right = 205;
constexpr int end = 207;
constexpr int down = 208;
constexpr int pageDown = 209;
} // namespace key
