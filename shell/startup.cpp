#include "shell/startup.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/sprites.h"
#include "platform/windows.h"
#include "playback/shutdown.h"
#include "rehearsals/rehearsal.h"
#include "shell/launcher.h"
#include "shell/main_loop.h"
#include "show/hold_table.h"
#include "show/objects.h"
#include "show/options.h"
#include "show/picture_shape.h"
#include "show/show_state.h"
#include "soundtrack/soundtrack.h"
#include "talk/talk.h"
#include "venue/remote_control.h"
#include "venue/service_watch.h"
#include "venue/show_monitor.h"

namespace {
constexpr int effectVolume = 60;
constexpr int introVolume = 100;
constexpr int centreBalance = 0;
constexpr int bitsPerPixel = 32;
constexpr const char* deviceErrorTitle = "error";
constexpr const char* deviceErrorText =
    "konnte DirectX 9 nicht Initialisieren. evtl DirectX updaten.";
constexpr const char* movieErrorTitle = "Velandor 3.0 -Error";
constexpr const char* movieErrorText = " konnte moviedatei nicht finden: ";

[[noreturn]] void deviceFailure() {
    tellFailure(deviceErrorTitle, deviceErrorText, MessageIcon::information);
    endShowFailed();
}

void createShowRecords() {
    resetShowState();
    resetServiceWatch();
    resetRehearsal();
    createHoldTable();
    createCueList();
    fontLoad(overlayFont, "Arial", 12);
}

// Stops at the first device that fails.
bool initDevices() {
    return displayInit() && inputMouseInit() && inputKeyboardInit() && movieInit() &&
           sprite3dInit();
}

void setUpDevices() {
    if (!initDevices()) deviceFailure();
    if (options.videoOutput != MovieOutput::automatic) movieChooseOutput(options.videoOutput);
    if (!options.audioDevice.empty()) { // music, effects and movie sound to one device
        soundSelectDevice(options.audioDevice);
        movieSelectAudioDevice(options.audioDevice);
    }
    // Before the players open theirs: where the device cannot be shared, the
    // music and effects keep it and the movies fall back to no sound.
    soundInit(); // without sound the show runs silent
    if (!displayOpen(show.screenWidth, show.screenHeight, bitsPerPixel, talk.title))
        deviceFailure();
}

void startMovieLoads() {
    if (!talk.intro.empty()) movieLoadStart(introMovie, talk.intro);
    movieLoadStart(mainMovie, mainMoviePath());
}

// An intro that cannot be loaded makes the phase last until Escape; a talk
// without an intro has no intro phase.
void finishMovieLoads() {
    if (!talk.intro.empty()) movieLoadWait(introMovie);
    if (!movieLoadWait(mainMovie)) movieFailure(mainMoviePath());
    placeShowPicture();
    movieSetAudio(introMovie, introVolume, centreBalance);
}

// An effect named "" is silence: its sound number names nothing.
void loadEffects() {
    if (!talk.effects.closing.empty()) soundLoad(closingSound, talk.effects.closing);
    if (!talk.effects.explosion.empty()) soundLoad(explosionSound, talk.effects.explosion);
    soundSetVolume(closingSound, effectVolume);
    soundSetVolume(explosionSound, effectVolume);
}

// Every sound loads while both movies load.
void loadMedia() {
    startMovieLoads();
    loadEffects();
    registerTalkMusicCues();
    finishMovieLoads();
}

void playIntro() {
    if (talk.intro.empty()) return;
    moviePlay(introMovie);
    runIntro();
    movieStop(introMovie);
    movieRelease(introMovie); // never shown again: its player's memory goes back
}
} // namespace

// The box names the file that was looked for in the working directory.
void movieFailure(const std::string& path) {
    displayClose();
    tellFailure(movieErrorTitle, movieErrorText + path, MessageIcon::none);
    endShowFailed();
}

const std::string& mainMoviePath() {
    return show.lowQuality ? talk.movieLow : talk.movie;
}

void runShow() {
    processStart();
    endShowWhenMemoryRunsOut();
    endShowWhenDisplayGoes();
    createShowRecords();
    chooseShowMonitor();
    chooseConsoleMonitor();
    startRemoteControls();
    if (options.unattended)
        chooseQuality(options.lowQuality); // as if the start button had been clicked
    else
        runLauncher();
    setUpDevices();
    loadMedia();
    registerTalkHoldPoints();
    playIntro();
    show.mainStartAt = clockDeadline(mainStartGapMs);
    runMainLoop();
}
