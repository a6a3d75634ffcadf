#include "venue/remote_control.h"

#include <cstdio>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/osc.h"
#include "platform/stills.h"
#include "show/hold_table.h"
#include "show/options.h"
#include "show/remote_pairing.h"
#include "show/show_state.h"
#include "talk/talk.h"

RemoteControls remoteControls;
RemotePairingShown remotePairingShown;

namespace {
bool sameCommand(const RemoteCommand& a, const RemoteCommand& b) {
    return a.kind == b.kind && (a.kind != RemoteKind::hold || a.hold == b.hold);
}

// Next is Right arrow, which no key profile swaps.
void enterAsKey(const RemoteCommand& command) {
    switch (command.kind) {
    case RemoteKind::next:
        inputInjectKey(key::right);
        return;
    case RemoteKind::back:
        inputInjectKey(key::backspace);
        return;
    case RemoteKind::black:
        inputInjectKey(key::b);
        return;
    case RemoteKind::quiet:
        inputInjectKey(key::space);
        return;
    case RemoteKind::normal:
        inputInjectKey(key::leftControl);
        return;
    case RemoteKind::hold:
        inputInjectHoldJump(command.hold);
        return;
    case RemoteKind::pause:
        inputInjectKey(key::p);
        return;
    }
}

void takeCommands() {
    RemoteCommand command;
    while (remoteControls.pageStarted != 0 && remoteTake(command))
        if (remoteCommandCounts(command, clockNow())) enterAsKey(command);
    while (remoteControls.oscStarted != 0 && oscTake(command))
        if (remoteCommandCounts(command, clockNow())) enterAsKey(command);
}

int32_t nextHoldOf(int32_t hold) {
    return holdSlot(hold).active == 1 && holdSlot(hold + 1).active == 1 ? hold + 1 : -1;
}

// The page shows the next hold's still once it is ready; the picture goes out
// before the state that names it, so a page never asks for one not yet there.
// The current hold's still is there to fetch alike.
int32_t pictureNow(int32_t hold) {
    if (remoteControls.pageStarted == 0) return -1;
    makeHoldStills(); // where no console runs, the page alone asks for them
    return hold >= 0 && stillsReady(hold) ? hold : -1;
}

void tellCurrentPicture(int32_t hold) {
    int32_t current = pictureNow(hold);
    if (current == remoteControls.toldCurrent) return;
    remoteControls.toldCurrent = current;
    remotePublishPicture(RemotePicture::current, current);
}

// The notes, the clock and the list of holds the page offers.
void addTalkFacts(RemoteStatus& status, int32_t hold, const TalkClockView& clock) {
    status.notes = talkHoldNotes(hold);
    status.hasRemaining = clock.hasRemaining;
    status.remainingSeconds = clock.remainingSeconds;
    status.hasBehind = clock.hasBehind;
    status.behindSeconds = clock.behindSeconds;
    status.clockPaused = clock.paused;
    status.keysSwapped = options.keys == KeyProfile::remote ? 1 : 0;
    for (int i = 0; i < holdSlotCount && holdSlot(i).active == 1; ++i)
        status.holds.push_back(holdSlot(i).label);
}

// The labels are read only when a number changed: a tick without news allocates nothing.
void tellState() {
    int32_t hold = holdSlot(show.activeHold).active == 1 ? show.activeHold : -1;
    int32_t next = nextHoldOf(show.activeHold), elapsed = secondsSinceMainStart();
    int32_t black = show.screenBlack != 0 ? 1 : 0, picture = pictureNow(next);
    TalkClockView clock = talkClockView(talkClock, hold, clockNow());
    RemoteControls& r = remoteControls;
    if (hold == r.toldHold && next == r.toldNext && elapsed == r.toldElapsed &&
        black == r.toldBlack && picture == r.toldPicture && clock == r.toldClock)
        return;
    if (picture != r.toldPicture) remotePublishPicture(RemotePicture::next, picture);
    r.toldHold = hold;
    r.toldNext = next;
    r.toldElapsed = elapsed;
    r.toldBlack = black;
    r.toldPicture = picture;
    r.toldClock = clock;
    RemoteStatus status{hold,   holdSlot(hold).label, next, holdSlot(next).label, elapsed, black,
                        picture};
    addTalkFacts(status, hold, clock);
    if (r.pageStarted != 0) remotePublish(status);
    if (r.oscStarted != 0) oscPublish(status);
}

// Attended, the PIN is shown on the terminal and the console; unattended it
// never goes to standard error (a journal others may read): it is the user's
// own from show.conf, or kept in a file only the user can read.
void startPage() {
    bool attended = !options.unattended;
    RemoteListen listen{options.remotePort, options.remoteBind,
                        options.remoteCert, options.remoteKey,
                        options.remotePin,  !attended && options.remotePin.empty()};
    RemoteAccess access;
    if (!remoteStart(listen, access)) return;
    remoteControls.pageStarted = 1;
    remoteControls.toldPairing = remotePairingChanges();
    remotePairingShown.pin = attended ? access.pin : "";
    remotePairingShown.url = access.urls.empty() ? "" : access.urls.front();
    if (attended)
        std::fprintf(stderr, "remote control: PIN %s; open on a phone:\n", access.pin.c_str());
    else if (!access.pinFile.empty())
        std::fprintf(stderr, "remote control: the PIN is in %s; open on a phone:\n",
                     access.pinFile.c_str());
    else
        std::fprintf(stderr, "remote control: the PIN is show.conf's; open on a phone:\n");
    for (const std::string& url : access.urls)
        std::fprintf(stderr, "  %s\n", url.c_str());
}

// A PIN replaced after too many wrong ones is shown where the old one was
// (the file is the listener's); the bound of paired devices is told once.
void tellPairing() {
    int32_t changes = remotePairingChanges();
    if (changes == remoteControls.toldPairing) return;
    remoteControls.toldPairing = changes;
    std::string pin;
    bool full = false;
    remotePairingNow(pin, full);
    bool attended = !options.unattended;
    if (attended && pin != remotePairingShown.pin)
        std::fprintf(stderr, "remote control: too many wrong PINs; the new PIN is %s\n",
                     pin.c_str());
    if (attended) remotePairingShown.pin = pin;
    remotePairingShown.full = full ? 1 : 0;
    ++remotePairingShown.changes;
}

void startOsc() {
    OscListen listen{options.oscPort, options.oscBind, options.oscFeedback};
    if (!oscStart(listen)) return;
    remoteControls.oscStarted = 1;
    std::fprintf(stderr, "OSC: listening on %s port %d\n",
                 options.oscBind.empty() ? "127.0.0.1" : options.oscBind.c_str(), options.oscPort);
}
} // namespace

void startRemoteControls() {
    remoteControls = RemoteControls{};
    remotePairingShown = RemotePairingShown{};
    if (options.remotePort > 0) startPage();
    if (options.oscPort > 0) startOsc();
    tellState(); // a page paired before the show runs reads a state, not nothing
}

bool remoteCommandCounts(const RemoteCommand& command, int32_t now) {
    RemoteControls& r = remoteControls;
    bool repeat =
        r.anyYet != 0 && sameCommand(command, r.last) && clockSince(now, r.lastAt) < remoteRepeatMs;
    if (repeat) return false;
    r.last = command;
    r.lastAt = now;
    r.anyYet = 1;
    return true;
}

void remoteControlStep() {
    if (remoteControls.pageStarted == 0 && remoteControls.oscStarted == 0) return;
    if (remoteControls.pageStarted != 0) {
        remoteWatch();
        tellPairing();
    }
    takeCommands();
    tellState();
    tellCurrentPicture(holdSlot(show.activeHold).active == 1 ? show.activeHold : -1);
}

int remoteControlDueIn() {
    return remoteControls.pageStarted == 0 && remoteControls.oscStarted == 0 ? -1 : 0;
}
