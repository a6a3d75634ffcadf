#include "shell/shutdown.h"

#include "feedback/feedback_window.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/movie.h"
#include "platform/process.h"

namespace {
constexpr int mainMovie = 0;
constexpr int copyProbeFile = 0;

void releaseDisplay() {
    if (!displayActive()) return;
    movieRelease(mainMovie);
    displayClose();
}

// The copy is removed only when it can be opened for reading now: a copy the
// preload thread is still writing may be left behind.
void removeTempCopy() {
    if (!fileOpenRead(copyProbeFile, tempMoviePath())) return;
    fileClose(copyProbeFile);
    fileDelete(tempMoviePath());
}
} // namespace

std::string tempMoviePath() { return fileTempDir() + "Cinematics.avi"; }

void endShow() {
    releaseDisplay();
    showFeedbackWindow();
    removeTempCopy();
    processExit(0);
}
