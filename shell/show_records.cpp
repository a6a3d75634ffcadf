/*
 * Puts the show's global records back to their defaults by plain assignment or their own reset
 * functions; a record not listed here keeps its value from one run to the next.
 */
#include "shell/show_records.h"

#include "console/console.h"
#include "finale/finale.h"
#include "overlay/overlay.h"
#include "shell/remote_control.h"
#include "shell/service_watch.h"
#include "shell/show_monitor.h"
#include "show/hold_table.h"
#include "show/options.h"
#include "show/remote_pairing.h"
#include "show/show_state.h"
#include "show/talk.h"
#include "soundtrack/soundtrack.h"

void resetShowForTest() {
    options = ShowOptions{};
    talk = builtInTalk();
    // The same four calls in the same order as createShowRecords at start-up, without its font
    // load.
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
}
