#pragma once
// The FLTK side shared by the window and message-box code of this folder.
class Fl_Window;

bool fltkSessionOpen(); // connects to the X display once; false: there is none
void fltkSessionFocus(
    Fl_Window* w); // waits (bounded) until w is viewable, raises it, gives it the keys
