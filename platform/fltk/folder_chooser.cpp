// The folder chooser with FLTK's own directory chooser: the same dialog on
// every desktop, with a path field that takes a typed folder.
#include "platform/windows.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include "platform/fltk/fltk_session.h"

std::string windowChooseFolder(const std::string& title, const std::string& start) {
    if (!fltkSessionOpen()) return ""; // no desktop: nobody could choose
    const char* chosen = fl_dir_chooser(title.c_str(), start.empty() ? nullptr : start.c_str(), 0);
    if (!chosen || chosen[0] == '\0') return "";
    std::string folder = chosen;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}
