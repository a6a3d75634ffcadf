#include "shell/launcher.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/design_size.h"
#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/syssound.h"
#include "platform/threads.h"
#include "platform/windows.h"
#include "playback/shutdown.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/show_state.h"
#include "show/temp_copy.h"
#include "talk/talk.h"
#include "talk/talk_file.h"

namespace {
constexpr int eventWaitMs = 1000;
constexpr int progressStepMs = 90; // at least this long between two steps of the bar
constexpr int progressTop = 100;
constexpr const char* talkErrorTitle = "error";

// The launcher's own state, alive while runLauncher runs.
struct Launcher {
    int progressStep;
    int32_t nextStepAt; // ShowClock ms; the first step is due as soon as the clock moves on
    bool launcherDone;
    int preloadThread;
};

bool openLauncherWindow() {
    const TalkTexts& texts = talk.texts;
    if (!windowOpen(launcherWindow, 360, 248, 650, 373, texts.launcherTitle)) return false;
    if (!talk.effects.start.empty()) playWavFile(talk.effects.start);
    windowAddButton(launcherWindow, startButton, 230, 310, 200, 50, texts.startButton);
    windowAddLabel(launcherWindow, launcherInstructions, 10, 10, 630, 220, texts.launcherText);
    windowAddCheckBox(launcherWindow, lowQualityBox, 105, 200, 345, 15,
                      talkWindowText("LOW Quality (800*600) für alte Rechner.",
                                     i18nMark("Low quality (800*600) for old computers")));
    if (options.lowQuality) windowSetControlValue(lowQualityBox, 1); // ticked by --low-quality
    windowAddProgressBar(launcherWindow, progressBar, 130, 270, 400, 20);
    windowAddLabel(launcherWindow, preloadStatus, 130, 240, 400, 20,
                   talkWindowText("Cinematics werden vorgeladen..... Bitte warten",
                                  i18nMark("Preloading the movie ... please wait")));
    return true;
}

// While the copy runs the bar climbs by one at most every 90 ms and wraps
// from 100 to 0; once the thread has ended it stands at 100 for good.
void progressStepOnce(Launcher& l) {
    if (threadRunning(l.preloadThread)) {
        if (clockPassed(l.nextStepAt)) {
            l.nextStepAt = clockDeadline(progressStepMs);
            l.progressStep++;
            if (l.progressStep > progressTop) l.progressStep = 0;
            windowSetControlValue(progressBar, l.progressStep);
        }
        return;
    }
    if (l.launcherDone) return;
    l.launcherDone = true;
    windowSetControlText(preloadStatus, talkWindowText("Cintematics erfolgreich geladen.",
                                                       i18nMark("The movie is preloaded.")));
    windowSetControlValue(progressBar, progressTop);
}

// A close request ends the program here. A copy still being written is left
// to endShow, which removes it only if it can then be opened.
void closeLauncher(const Launcher& l) {
    if (!threadRunning(l.preloadThread)) fileDelete(tempMoviePath());
    endShow();
}

void readQualityChoice() {
    chooseQuality(windowControlValue(lowQualityBox) != 0);
}
// The low-quality movie of a talk file is first looked at when it is chosen:
// one its frames do not fit is named, and the launcher stays.
bool chosenMovieFits() {
    if (talk.source.empty() || talk.movieLow.empty() || !windowControlValue(lowQualityBox))
        return true;
    std::string fault = talkMovieFault(talk, talk.movieLow);
    if (fault.empty()) return true;
    windowMessageBox(talkErrorTitle, fault, MessageIcon::none);
    return false;
}
} // namespace

// A talk without a low-quality movie ignores the choice.
void chooseQuality(bool low) {
    show.lowQuality = low && !talk.movieLow.empty() ? 1 : 0;
    if (!show.lowQuality) return;
    show.screenWidth = show.pictureWidth = lowQualityWidth;
    show.screenHeight = show.pictureHeight = lowQualityHeight;
}

void playWavFile(const std::string& path) {
    systemSoundPlay(path);
}

void runLauncher() {
    // The first step is measured from the clock at entry, not from 0, which a
    // clock that has turned negative would not pass for weeks.
    preloadStart();
    Launcher l{0, clockNow(), false, preloadThread()};
    // Without a window nobody could click the start button or close it: the
    // show starts at once, in full quality.
    if (!openLauncherWindow()) return;
    for (;;) {
        WindowEvent event = windowWaitEvent(eventWaitMs);
        endShowIfStopped();
        progressStepOnce(l);
        if (event.kind == WindowEventKind::control && event.control == startButton &&
            chosenMovieFits())
            break;
        if (event.kind == WindowEventKind::close && event.window == launcherWindow)
            closeLauncher(l);
    }
    readQualityChoice();
}
