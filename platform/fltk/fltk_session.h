#pragma once
// The FLTK side shared by the window and message-box code of this folder.
class Fl_Window;

bool fltkSessionOpen(); // connects to the X display once; false: there is none
// Waits (bounded) until w is viewable, raises it and gives it the keys.
void fltkSessionFocus(Fl_Window* w);
// Asks the window manager for a title bar, a close box and a sizing border,
// without minimise and maximise boxes; (x, y) is its outer top-left corner.
void fltkSessionDecorate(Fl_Window* w, int x, int y);
// In a Wayland session (WAYLAND_DISPLAY set) the compositor tiles ordinary
// windows; a window of fixed size (equal minimum and maximum size hints) that
// says it is a dialog is floated at its own size instead.
bool fltkSessionDialogsFloat();
// Marks w as a dialog (_NET_WM_WINDOW_TYPE_DIALOG); a window manager reads it
// when it takes the window on, so this comes before fltkSessionDecorate.
void fltkSessionMarkDialog(Fl_Window* w);
// Puts the outer top-left corner of the shown window w at (x, y).
void fltkSessionPlace(Fl_Window* w, int x, int y);
