#pragma once
// venue/: the steps that face the room: the phone page and the desk (here),
// the service manager's watchdog (service_watch), the show's monitor (show_monitor).
#include <cstdint>

#include "platform/remote.h"
#include "talk/talk_clock.h"

// The room's remote controls: a phone's page (--remote) and a control desk's
// OSC (--osc), both off unless asked for. Their commands enter the show as the
// keys they stand for, through the input facility, and act in the next tick;
// what they are told is taken at the end of a tick.

constexpr int remoteRepeatMs = 150; // the same command again within this counts once

// Main thread only; lives from start-up to exit.
struct RemoteControls {
    int32_t pageStarted = 0; // 1: the phone's page listens
    int32_t oscStarted = 0;  // 1: the desk's OSC listens
    RemoteCommand last;      // the last command that counted
    int32_t lastAt = 0;      // ShowClock ms when it came
    int32_t anyYet = 0;      // 1 once a command counted
    // What the remotes were last told, by numbers; the labels follow from them.
    int32_t toldHold = -1, toldNext = -1, toldElapsed = -1, toldBlack = -1;
    int32_t toldPicture = -1; // the hold whose still the page was given; -1: none
    int32_t toldCurrent = -1; // the hold whose still /api/picture/current answers; -1: none
    TalkClockView toldClock;  // the talk's clock as last told
    int32_t toldPairing = 0;  // remotePairingChanges() when the pairing was last shown
};
extern RemoteControls remoteControls;

// Start-up: starts what the options ask for, tells the speaker (standard
// error, the console) where the page is and the run's PIN, and publishes the
// state as it stands (no hold yet).
void startRemoteControls();
// Once per tick, last: each command taken becomes a key (or a hold jump) for
// the next tick; the remotes are told the state when it changed.
void remoteControlStep();
// A command as it enters the show, after the repeat filter; false: it did not count.
bool remoteCommandCounts(const RemoteCommand& command, int32_t now);
// Milliseconds until the remotes have a step to take: 0 while one listens
// (the page's running time is told as it changes), -1 without.
int remoteControlDueIn();
