#pragma once
#include <string>

// Desktop windows and controls. Main thread only. Windows and controls are
// numbered by the caller; control numbers are unique across windows. Every
// call on a number that names nothing does nothing; a query on it returns 0/"".
// Outer top-left at (x, y); close box and sizing border. In a Wayland session
// (XWayland) a dialog of fixed size instead, which tiling compositors float.
bool windowOpen(int window, int x, int y, int clientWidth, int clientHeight,
                const std::string& title);
bool windowExists(int window);
void windowClose(int window);

bool windowAddButton(int window, int control, int x, int y, int w, int h, const std::string& text);
bool windowAddLabel(int window, int control, int x, int y, int w, int h, const std::string& text);
bool windowAddCheckBox(int window, int control, int x, int y, int w, int h,
                       const std::string& text);
bool windowAddProgressBar(int window, int control, int x, int y, int w, int h); // range 0-100
bool windowAddEditor(int window, int control, int x, int y, int w,
                     int h);                                     // multi-line, scroll bars
void windowSetControlText(int control, const std::string& text); // shown at once
std::string windowControlText(int control);
void windowSetControlValue(int control, int value); // progress position, check state
int windowControlValue(int control);                // 1 ticked, 0 not

enum class WindowEventKind { none, close, control, other };
struct WindowEvent {
    WindowEventKind kind;
    int window;  // close: the window asked to close
    int control; // control: the control clicked
};
WindowEvent windowWaitEvent(int timeoutMs); // kind none when the time ran out

// A modal folder chooser under `title`, opened at `start` ("": the working
// folder). The folder chosen, without a trailing separator; "" when cancelled
// or when there is no desktop.
std::string windowChooseFolder(const std::string& title, const std::string& start);

enum class MessageIcon { none, information };
void windowMessageBox(const std::string& title, const std::string& text, MessageIcon icon); // modal
