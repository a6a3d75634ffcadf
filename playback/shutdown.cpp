#include "playback/shutdown.h"

#include <cstdio>
#include <new>
#include <thread>

#include "console/console.h"
#include "feedback/feedback_window.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/movie.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "platform/windows.h"
#include "rehearsals/rehearsal.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/temp_copy.h"

namespace {
constexpr int exitFailure = 1;

// The stopped copy ends between two steps of a few milliseconds; a read that
// hangs (a dead network folder) is not waited for longer than this.
constexpr int preloadStopWaitMs = 1000;
constexpr const char* memoryErrorTitle = "error";
constexpr const char* memoryErrorText = i18nMark("Not enough memory: the presentation ends.");
// Looked up at start: with no memory left the catalog may not be read any more.
const char* memoryErrorShown = memoryErrorText;

std::thread::id mainThread; // set once by endShowWhenMemoryRunsOut, read by the handler

void releaseDisplay() {
    closeConsole();
    if (!displayActive()) return;
    movieRelease(mainMovie);
    displayClose();
}

// The copy is removed only when it can be opened for reading now: a copy the
// preload thread is still writing may be left behind. After a stop request the
// preload is stopped and waited for first, so nothing is written after this.
void removeTempCopy() {
    if (processStopRequested()) threadWaitEnd(preloadThread(), preloadStopWaitMs);
    if (!fileOpenRead(copyProbeFile, tempMoviePath())) return;
    fileClose(copyProbeFile);
    fileDelete(tempMoviePath());
}

// Called by operator new when an allocation fails. Off the main thread (a
// library's thread) the failure is thrown as usual. On the main thread the
// handler takes itself out first, so a second failure while the message is
// shown cannot come back here.
void allocationFailed() {
    if (std::this_thread::get_id() != mainThread) throw std::bad_alloc();
    std::set_new_handler(nullptr);
    releaseDisplay();
    tellFailure(memoryErrorTitle, memoryErrorShown, MessageIcon::information);
    endShowFailed();
}

// The X server went away: nothing of the display is left to release or to
// show the feedback window on; the copy goes, and the exit code is 1.
[[noreturn]] void endShowWithoutDisplay() {
    writeRehearsalRecord();
    removeTempCopy();
    processExit(exitFailure);
}

[[noreturn]] void endShowWith(int exitCode) {
    if (processDisplayGone()) processEndDisplayLost(); // once, whichever thread comes first
    writeRehearsalRecord(); // first: the feedback window may stand open for long
    releaseDisplay();
    if (!processStopRequested() && !options.unattended) showFeedbackWindow();
    removeTempCopy();
    processExit(processStopRequested() ? processStopExitCode() : exitCode);
}
} // namespace

void endShow() {
    endShowWith(processStopExitCode());
}

void endShowFailed() {
    endShowWith(exitFailure);
}

void tellFailure(const std::string& title, const std::string& text, MessageIcon icon) {
    if (!options.unattended) {
        windowMessageBox(title, text, icon);
        return;
    }
    size_t start = text.find_first_not_of(' '); // the boxes' texts may start with a space
    std::fprintf(stderr, "%s: %s\n", title.c_str(),
                 start == std::string::npos ? "" : text.c_str() + start);
}

void endShowIfStopped() {
    if (processStopRequested()) endShow();
}

void endShowWhenMemoryRunsOut() {
    mainThread = std::this_thread::get_id();
    memoryErrorShown = i18nText(memoryErrorText);
    std::set_new_handler(allocationFailed);
}

void endShowWhenDisplayGoes() {
    processOnDisplayLost(endShowWithoutDisplay);
}
