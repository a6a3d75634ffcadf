#pragma once
#include <string>

#include "platform/remote.h"

// A control desk speaking OSC over UDP. Main thread only, apart from the
// receiver's own thread. /velandor/next, back, black, quiet, normal and
// /velandor/hold i become commands, /velandor/pause pauses or resumes the
// talk's clock; every published change is answered to the last sender, or to
// the feedback address when one was given (/velandor/remaining s with a slot).
struct OscListen {
    int port = 0;
    std::string bind;     // one address; "": 127.0.0.1
    std::string feedback; // HOST:PORT for the answers; "": the last sender
};
bool oscStart(const OscListen& listen); // false: nothing listens (the reason on standard error)
bool oscTake(RemoteCommand& command);   // the oldest command not yet taken; false: none
void oscPublish(const RemoteStatus& status);
