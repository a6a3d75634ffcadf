// Desktop windows and controls with FLTK 1.3 on X11. Main thread only.
#include "platform/windows.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/x.H>

#include <chrono>
#include <deque>

#include "platform/fltk/fltk_session.h"

namespace {
constexpr int maxWindows = 8;
// Control numbers are shared by all windows: while window 0 has a control 3, window 1 cannot add
// one with that number.
constexpr int maxControls = 16;
constexpr int dialogFontSize = 12; // pixels; close to the desktop's dialog font

// none is the zero value, so the zeroed table starts out with each slot free.
enum class ControlKind { none, button, label, checkBox, progressBar, editor };

struct Control {
    ControlKind kind;
    int window;
    Fl_Widget* widget;
    // Kept here because an FLTK text editor does not own the buffer it shows.
    Fl_Text_Buffer* buffer; // editor only
};

// Indexed by the caller's window number; null marks a free number.
Fl_Double_Window* windows[maxWindows];
Control controls[maxControls];
std::deque<WindowEvent> pendingEvents; // filled by the FLTK callbacks, drained by windowWaitEvent

Fl_Double_Window* findWindow(int window) {
    if (window < 0 || window >= maxWindows) return nullptr;
    return windows[window];
}

Control* findControl(int control) {
    if (control < 0 || control >= maxControls) return nullptr;
    if (controls[control].kind == ControlKind::none) return nullptr;
    return &controls[control];
}

// The close box and the window manager's close command arrive here. FLTK also
// calls a window's callback on Escape; a desktop window does not close on it.
void closeRequested(Fl_Widget*, void* data) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    // The window stays open: the request is only queued, and closing is left to whoever reads the
    // event and calls windowClose. The window's number travels inside the callback's data pointer.
    pendingEvents.push_back({WindowEventKind::close, int(reinterpret_cast<intptr_t>(data)), 0});
}

// Buttons and check boxes both report here. The data pointer carries only the control's number;
// its window is looked up in the table. The event holds no value, so a check box's new state is
// read with windowControlValue.
void controlClicked(Fl_Widget*, void* data) {
    int control = int(reinterpret_cast<intptr_t>(data));
    pendingEvents.push_back({WindowEventKind::control, controls[control].window, control});
}

void releaseControl(int control) {
    delete controls[control].widget;
    if (controls[control].buffer) {
        static_cast<Fl_Text_Editor*>(controls[control].widget)->buffer(nullptr);
        delete controls[control].buffer;
    }
    // Sets the kind back to none, which makes the number free for a new control.
    controls[control] = {};
}

// A slot for a new control of an open window: the number must be free.
Fl_Double_Window* beginControl(int window, int control) {
    Fl_Double_Window* w = findWindow(window);
    if (!w || control < 0 || control >= maxControls) return nullptr;
    if (controls[control].kind != ControlKind::none) return nullptr;
    return w;
}

// Puts a finished widget into the window and fills its slot. The window is already on screen, so
// the widget is marked for drawing and flushed at once instead of appearing at the next wait.
void addControl(Fl_Double_Window* w, int window, int control, ControlKind kind, Fl_Widget* widget) {
    widget->labelsize(dialogFontSize);
    w->add(widget);
    // Overwrites the whole slot, buffer included; an editor's buffer is therefore stored after
    // this call.
    controls[control] = {kind, window, widget, nullptr};
    widget->redraw();
    Fl::flush();
}
} // namespace

bool windowOpen(int window, int x, int y, int clientWidth, int clientHeight,
                const std::string& title) {
    if (window < 0 || window >= maxWindows || windows[window]) return false;
    if (!fltkSessionOpen()) return false;
    auto* w = new Fl_Double_Window(x, y, clientWidth, clientHeight);
    // FLTK makes a new window the current group, which would take in widgets created later. Ending
    // it leaves that to addControl.
    w->end();
    w->copy_label(title.c_str());
    w->callback(closeRequested, reinterpret_cast<void*>(intptr_t(window)));
    // A sizing border whose resizing leaves the controls where they are; in a
    // Wayland session a fixed size, so that the compositor floats the window.
    const bool dialog = fltkSessionDialogsFloat();
    // Equal minimum and maximum fix the size; the other branch sets no maximum, so the window can
    // grow freely.
    if (dialog)
        w->size_range(clientWidth, clientHeight, clientWidth, clientHeight);
    else
        w->size_range(1, 1);
    windows[window] = w;
    // Showing comes first because the session calls below need the X window. The position and the
    // dialog mark are set before fltkSessionDecorate, which may withdraw the window and map it
    // again, when the window manager reads them.
    w->show();
    fltkSessionPlace(w, x, y);
    if (dialog) fltkSessionMarkDialog(w);
    fltkSessionDecorate(w, x, y);
    fltkSessionFocus(w);
    return true;
}

bool windowExists(int window) {
    return findWindow(window) != nullptr;
}

void windowClose(int window) {
    Fl_Double_Window* w = findWindow(window);
    if (!w) return;
    // Windows keep no list of their controls here, so the whole table is searched. The controls go
    // before the window, whose destructor would otherwise delete its remaining children itself.
    for (int c = 0; c < maxControls; c++) {
        if (controls[c].kind != ControlKind::none && controls[c].window == window) {
            w->remove(controls[c].widget);
            releaseControl(c);
        }
    }
    w->hide();
    delete w;
    windows[window] = nullptr;
    Fl::flush();
}

bool windowAddButton(int window, int control, int x, int y, int w, int h, const std::string& text) {
    Fl_Double_Window* win = beginControl(window, control);
    if (!win) return false;
    auto* button = new Fl_Button(x, y, w, h);
    // The label is copied since the caller's string may be gone by the time FLTK draws it.
    button->copy_label(text.c_str());
    button->callback(controlClicked, reinterpret_cast<void*>(intptr_t(control)));
    addControl(win, window, control, ControlKind::button, button);
    return true;
}

bool windowAddLabel(int window, int control, int x, int y, int w, int h, const std::string& text) {
    Fl_Double_Window* win = beginControl(window, control);
    if (!win) return false;
    auto* box = new Fl_Box(x, y, w, h);
    // Text starts at the top left, wraps at the box's width and is cut off at its edges.
    box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
    box->copy_label(text.c_str());
    addControl(win, window, control, ControlKind::label, box);
    return true;
}

bool windowAddCheckBox(int window, int control, int x, int y, int w, int h,
                       const std::string& text) {
    Fl_Double_Window* win = beginControl(window, control);
    if (!win) return false;
    auto* box = new Fl_Check_Button(x, y, w, h);
    box->copy_label(text.c_str());
    box->down_box(FL_DOWN_BOX);
    // FLTK changes the tick before it calls back, so the value read after the event is the new
    // one.
    box->callback(controlClicked, reinterpret_cast<void*>(intptr_t(control)));
    addControl(win, window, control, ControlKind::checkBox, box);
    return true;
}

bool windowAddProgressBar(int window, int control, int x, int y, int w, int h) {
    Fl_Double_Window* win = beginControl(window, control);
    if (!win) return false;
    auto* bar = new Fl_Progress(x, y, w, h);
    bar->minimum(0);
    // Values for the bar are percentages, 0 to 100.
    bar->maximum(100);
    bar->value(0);
    bar->box(FL_DOWN_BOX);
    bar->color(FL_BACKGROUND2_COLOR, fl_rgb_color(6, 176, 37)); // empty white, filled green
    addControl(win, window, control, ControlKind::progressBar, bar);
    return true;
}

bool windowAddEditor(int window, int control, int x, int y, int w, int h) {
    Fl_Double_Window* win = beginControl(window, control);
    if (!win) return false;
    auto* editor = new Fl_Text_Editor(x, y, w, h);
    auto* buffer = new Fl_Text_Buffer();
    editor->buffer(buffer);
    editor->textsize(dialogFontSize);
    editor->scrollbar_align(FL_ALIGN_BOTTOM_RIGHT); // both scroll bars, shown when needed
    addControl(win, window, control, ControlKind::editor, editor);
    // Only now, because addControl has just set the slot's buffer to null.
    controls[control].buffer = buffer;
    editor->take_focus();
    return true;
}

void windowSetControlText(int control, const std::string& text) {
    Control* c = findControl(control);
    if (!c) return;
    if (c->kind == ControlKind::editor) {
        // Replaces the editor's whole content.
        c->buffer->text(text.c_str());
    } else {
        c->widget->copy_label(text.c_str());
    }
    // A label's old text is erased by redrawing what lies behind it.
    if (c->widget->window()) c->widget->window()->redraw();
    Fl::flush();
}

std::string windowControlText(int control) {
    Control* c = findControl(control);
    if (!c) return "";
    if (c->kind == ControlKind::editor) {
        // FLTK returns a copy allocated with malloc, so it is released with free once the string
        // holds the text.
        char* text = c->buffer->text();
        std::string copy = text ? text : "";
        free(text);
        return copy;
    }
    // A control without a label gives the same empty string as an unknown number.
    return c->widget->label() ? c->widget->label() : "";
}

void windowSetControlValue(int control, int value) {
    Control* c = findControl(control);
    if (!c) return;
    if (c->kind == ControlKind::progressBar) {
        static_cast<Fl_Progress*>(c->widget)->value(float(value));
    } else if (c->kind == ControlKind::checkBox) {
        // Any value but 0 sets the tick. Setting it from code runs no callback, so no event is
        // queued.
        static_cast<Fl_Check_Button*>(c->widget)->value(value ? 1 : 0);
    } else {
        return;
    }
    c->widget->redraw();
    Fl::flush();
}

int windowControlValue(int control) {
    Control* c = findControl(control);
    if (!c) return 0;
    if (c->kind == ControlKind::progressBar)
        return int(static_cast<Fl_Progress*>(c->widget)->value());
    if (c->kind == ControlKind::checkBox)
        return static_cast<Fl_Check_Button*>(c->widget)->value() ? 1 : 0;
    // Buttons, labels and editors have no value; they give 0, as an unknown control does.
    return 0;
}

// One wait: the first event a callback queued, or "other" when FLTK handled
// something else (drawing, the pointer, keys), or "none" when the time ran out.
WindowEvent windowWaitEvent(int timeoutMs) {
    // An event already queued is returned at once, without giving FLTK a turn.
    if (pendingEvents.empty() && fltkSessionOpen()) {
        auto start = std::chrono::steady_clock::now();
        // Dividing by 1000.0 keeps the fraction: 250 ms becomes 0.25 s, where whole numbers would
        // give 0.
        Fl::wait(timeoutMs / 1000.0);
        if (pendingEvents.empty()) {
            auto waited = std::chrono::steady_clock::now() - start;
            // With a limit of 100 ms, a wait that ends after 30 ms without an event means FLTK
            // handled something else, and one of 100 ms or more counts as timed out. A limit of 0
            // therefore gives none whenever nothing was queued.
            bool timedOut = waited >= std::chrono::milliseconds(timeoutMs);
            return {timedOut ? WindowEventKind::none : WindowEventKind::other, 0, 0};
        }
    }
    // Reached with an empty queue only when there is no display; it then returns at once without
    // waiting out the time.
    if (pendingEvents.empty()) return {WindowEventKind::none, 0, 0};
    // One event per call, oldest first; others queued in the same wait stay for the next calls.
    WindowEvent event = pendingEvents.front();
    pendingEvents.pop_front();
    return event;
}
