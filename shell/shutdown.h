#pragma once
#include <string>

// The one orderly way out: releases movie 0 and the display, offers the
// feedback window, removes the temporary movie copy, exit code 0.
[[noreturn]] void endShow();

// The temporary copy of the main movie, composed afresh at each use.
std::string tempMoviePath();
