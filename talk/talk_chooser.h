#pragma once
#include <string>

// --choose-talk: the talk's folder chosen in a folder chooser, opened at the
// folder chosen last ($XDG_STATE_HOME/velandor/last-talk), else at the talk
// folder of the settings. The folder chosen goes into options.talkDir and is
// remembered for the next time; false when the chooser was cancelled.
bool chooseTalkFolder(const std::string& program);
