#pragma once
#include <string>

// --rehearsals: the talk folder's talk.toml names the talk; its last runs'
// records (rehearsals/) are printed side by side on standard output. Returns
// the exit code: 0 (also with no record yet), 2 without a readable talk file.
int runRehearsals(const std::string& program, const std::string& talkFileShown);
