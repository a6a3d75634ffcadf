#pragma once
#include <string>

#include "platform/windows.h"

// The one orderly way out: releases movie 0 and the display, offers the
// feedback window, removes the temporary movie copy, exit code 0. After a stop
// request from outside (a signal), and in unattended mode, no feedback window
// is offered, since nobody is there to answer it; after a stop request the copy
// is removed once the preload has stopped writing it, and the exit code is the
// request's.
[[noreturn]] void endShow();
// endShow after a failure the show cannot go on from: exit code 1, so that a
// service manager sees the failure (a stop request's code wins).
[[noreturn]] void endShowFailed();
// The reason for endShowFailed, told as the person at the screen or the journal
// needs it: a modal message box, or one line "title: text" on standard error in
// unattended mode. Returns once it is told.
void tellFailure(const std::string& title, const std::string& text, MessageIcon icon);

// endShow at once when a stop was requested from outside; every loop of the
// show calls it in each pass.
void endShowIfStopped();

// From here on a failed allocation on the main thread shows a message and ends
// the program through endShow instead of aborting it.
void endShowWhenMemoryRunsOut();

// From here on a lost X server ends the show without the display: no feedback
// window, the temporary copy removed, exit code 1.
void endShowWhenDisplayGoes();
