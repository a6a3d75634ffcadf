#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Rehearsals remembered: each run of a talk file's talk in the presenter
// leaves one record of the holds it stood at, under
// $XDG_STATE_HOME/velandor/rehearsals/<talk title>/, and --rehearsals sets
// the last runs side by side (rehearsal_table.h).

// One stay at a hold: from the tick the show stood at it to the tick it left.
struct RehearsalVisit {
    int32_t hold = 0;
    std::string label;     // the hold's label in the talk of that run
    int32_t reachedMs = 0; // since the talk began (its movie started)
    int32_t shownMs = 0;   // how long the show stood there
    int32_t pausedMs = 0;  // of that, the talk's clock was paused (questions)
};

// The run being recorded. Main thread only; begun when the talk's movie
// starts, written once when the show ends.
struct Rehearsal {
    int32_t recording = 0;  // 1: presenter build, a talk file's talk, its movie started
    int32_t written = 0;    // 1: the record was written (or its writing failed and was told)
    int32_t beganAt = 0;    // ShowClock ms at which the talk began
    std::string started;    // the wall clock then, "2027-01-03 14:05:33 UTC"
    int32_t standing = -1;  // the hold the show stands at now; -1: none
    int32_t reachedAt = 0;  // ShowClock ms at which it was reached
    int32_t runAtReach = 0; // talkClockRunMs then
    std::vector<RehearsalVisit> visits;
};
extern Rehearsal rehearsal;

void resetRehearsal(); // start-up: nothing recorded
// With the talk's movie's start (after startTalkClock), at ShowClock `now`.
void beginRehearsal(int32_t now);
// Once per tick after the hold step: a stay begins where the show stands
// still at its active hold, and ends when it no longer does. Allocates only
// when a stay begins.
void rehearsalStep();
// When the show ends, by any way out (a stop signal too): the open stay ends
// now and the record is written whole, or not at all with one line on
// standard error. Later calls do nothing.
void writeRehearsalRecord();

// The record as written: TOML, seconds with three decimals whatever the locale.
std::string rehearsalToml(const std::string& title, const std::string& started, bool stopped,
                          const std::vector<RehearsalVisit>& visits);
// The talk's title as one file name: no separator ('/' or '\'), no control
// character, never "." or "..", at most rehearsalTitleBytes bytes (cut
// between characters); "" becomes "talk".
constexpr size_t rehearsalTitleBytes = 120;
std::string rehearsalFolderName(const std::string& title);
// $XDG_STATE_HOME/velandor/rehearsals/<folder name>; "" without a state folder.
std::string rehearsalFolder(const std::string& title);
// "2027-01-03 14:05:33 UTC" -> "2027-01-03_14-05-33": a name that sorts by time.
std::string rehearsalStamp(const std::string& utcText);
