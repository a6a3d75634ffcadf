#pragma once
#include <string>

// The pre-flight check of --check: reads every media file the show needs
// (every picture of every movie, decoded, with a bar on a terminal: a damaged
// stretch is named with its times, a file cut short where its pictures end),
// prints one line per file and one per main movie on whether it reaches every
// hold and the end of the show, then one line per problem. Opens no window
// and no device. Returns the exit code: 0 all is well, 1 otherwise.
// talkFault: why the talk folder's talk.toml was refused, "" when it was not;
// a refused talk file is the one problem reported. Without a talk file it
// says first that `folder` has none and the built-in talk is checked.
int runPreflight(const std::string& talkFault = "", const std::string& folder = ".");
