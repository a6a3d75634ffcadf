#include "show/temp_copy.h"

#include "platform/files.h"
#include "platform/threads.h"
#include "talk/talk.h"

namespace {
int preloadThreadNumber = 0; // main thread; set once by preloadStart
} // namespace

std::string tempMoviePath() {
    return fileTempDir() + "Cinematics.avi";
}

// The talk record is written before this thread starts and never after.
int preloadMovie(int) {
    fileCopy(talk.movie, tempMoviePath());
    return 0;
}

void preloadStart() {
    preloadThreadNumber = threadStart(preloadMovie, 1);
}

int preloadThread() {
    return preloadThreadNumber;
}
