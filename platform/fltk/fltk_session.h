#pragma once
// The FLTK side shared by the window and message-box code of this folder.
class Fl_Window;

bool fltkSessionOpen(); // connects to the X display once; false: there is none
// Waits (bounded) until w is viewable, raises it and gives it the keys.
void fltkSessionFocus(Fl_Window* w);
// Puts the outer top-left corner of the shown window w at (x, y).
void fltkSessionPlace(Fl_Window* w, int x, int y);
