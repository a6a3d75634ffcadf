#pragma once
#include <string>

// The pre-flight check of --check: reads every media file the show needs,
// prints one line per file and one per main movie on whether it reaches
// every hold and the end of the show, then one line per problem. Opens no
// window and no device. Returns the exit code: 0 all is well, 1 otherwise.
// talkFault: why the talk folder's talk.toml was refused, "" when it was not;
// a refused talk file is the one problem reported.
int runPreflight(const std::string& talkFault = "");
