#include "tests/support/show_records.h"

#include "console/console.h"
#include "finale/finale.h"
#include "overlay/overlay.h"
#include "playback/hold_still.h"
#include "rehearsals/rehearsal.h"
#include "show/hold_table.h"
#include "show/options.h"
#include "show/remote_pairing.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "venue/remote_control.h"
#include "venue/service_watch.h"
#include "venue/show_monitor.h"

void resetShowForTest() {
    options = ShowOptions{};
    talk = builtInTalk();
    resetShowState();
    resetServiceWatch();
    createHoldTable();
    createCueList();
    showMonitor = ShowMonitor{};
    presenterConsole = PresenterConsole{};
    frameRateCounter = FrameRateCounter{};
    tileList.clear();
    finale = FinaleState{};
    remoteControls = RemoteControls{};
    remotePairingShown = RemotePairingShown{};
    holdStill = HoldStill{};
    resetRehearsal();
}
