// Modal message boxes with FLTK: the title, the text, an optional
// information icon and one OK button.
#include "platform/windows.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/fltk/fltk_session.h"
#include "platform/process.h"

namespace {
constexpr int fontSize = 12;    // pixels, as the other controls
constexpr int margin = 12;      // pixels around the contents
constexpr int iconSize = 40;    // pixels
constexpr int buttonWidth = 90; // pixels
constexpr int buttonHeight = 26;
constexpr int minTextWidth = 200;

void okClicked(Fl_Widget* button, void*) {
    button->window()->hide();
}

Fl_Box* informationIcon(int x, int y) {
    auto* icon = new Fl_Box(x, y, iconSize, iconSize, "i");
    icon->box(FL_OVAL_BOX);
    icon->color(fl_rgb_color(0, 84, 166));
    icon->labelcolor(FL_WHITE);
    icon->labelfont(FL_TIMES_BOLD);
    icon->labelsize(28);
    return icon;
}
} // namespace

void windowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    if (!fltkSessionOpen()) return; // no desktop: nobody could read or dismiss it
    Fl_Window* previous = Fl::first_window();
    fl_font(FL_HELVETICA, fontSize);
    int textWidth = 0, textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    textWidth = std::max(textWidth, minTextWidth);
    int textX = margin + (icon == MessageIcon::information ? iconSize + margin : 0);
    int bodyHeight = std::max(textHeight, icon == MessageIcon::information ? iconSize : 0);
    int width = textX + textWidth + margin;
    int height = margin + bodyHeight + margin + buttonHeight + margin;

    Fl_Window dialog((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height);
    dialog.copy_label(title.c_str());
    if (icon == MessageIcon::information) informationIcon(margin, margin);
    auto* message = new Fl_Box(textX, margin, textWidth, bodyHeight);
    message->copy_label(text.c_str());
    message->labelsize(fontSize);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* ok = new Fl_Return_Button((width - buttonWidth) / 2, height - margin - buttonHeight,
                                    buttonWidth, buttonHeight, "OK");
    ok->labelsize(fontSize);
    ok->callback(okClicked);
    dialog.end();
    dialog.set_modal();
    dialog.show();
    fltkSessionFocus(&dialog);
    ok->take_focus();
    // A stop request ends the box unanswered: nobody is there to answer it.
    while (dialog.shown() && !processStopRequested())
        Fl::wait();
    // The keys go back to the window the box was shown over.
    if (processStopRequested()) return;
    if (previous && previous->shown()) fltkSessionFocus(previous);
}
