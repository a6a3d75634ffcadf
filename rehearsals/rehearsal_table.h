#pragma once
#include <string>
#include <vector>

#include "rehearsals/rehearsal.h"
#include "talk/talk.h"

// The rehearsals of a talk side by side, as --rehearsals prints them.

struct RehearsalRun {
    int number = 0;       // counted from 1 over every record of the talk, oldest first
    std::string started;  // "2027-01-03 14:05:33 UTC"
    bool stopped = false; // ended by a stop signal
    std::vector<RehearsalVisit> visits;
};
// A record's text (rehearsalToml); false: no record (not TOML, a stay without its hold).
bool readRehearsalRecord(const std::string& text, RehearsalRun& run);

constexpr int rehearsalTableRuns = 5;   // the last runs, side by side
constexpr int rehearsalTableWidth = 80; // columns of the terminal the table fits
// The table, lines shorter than rehearsalTableWidth: a row per hold of the
// talk (and per hold only a run stood at) with its label, the plan's time,
// each run's time at it (its stays summed, the clock's pauses left out) and
// their mean, a '*' after a time longer than the plan; a row of totals; the
// runs' start times below. `runs` are the last ones, oldest first, of `total`.
std::string rehearsalTable(const Talk& talk, const std::vector<RehearsalRun>& runs, int total);
