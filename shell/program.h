#pragma once

// The program's front: reads the command line and show.conf into `options`,
// answers --help, --version, the listings, --check and --suggest-holds, and
// otherwise runs the show (which never returns). Returns the exit code when no
// show ran: 0 done, 1 a failed check or a movie that cannot be read, 2 a bad
// command line, setting or talk file, before any window opened.
int runProgram(int argc, char* argv[]);
