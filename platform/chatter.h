#pragma once

// The libraries' own messages on standard error: the sound library's
// configuration lines, the movie player's and the video drivers' probing.
// They mean nothing to a speaker, so they are kept off unless asked for (a
// bug report); the program's own lines are never touched. Main thread; set
// before any device starts.
void libraryChatterShow(bool shown);
bool libraryChatterShown(); // false until libraryChatterShow(true)
