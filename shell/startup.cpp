#include "shell/startup.h"

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/sprites.h"
#include "platform/windows.h"
#include "playback/hold_table.h"
#include "playback/main_movie.h"
#include "shell/launcher.h"
#include "shell/main_loop.h"
#include "shell/show_state.h"
#include "shell/shutdown.h"
#include "soundtrack/soundtrack.h"

namespace {
constexpr int overlayFont = 0;
constexpr int desktopImage = 0;
constexpr int closingSound = 4;
constexpr int explosionSound = 5;
constexpr int effectVolume = 60;
constexpr int introVolume = 100;
constexpr int centreBalance = 0;
constexpr int bitsPerPixel = 32;
constexpr const char* displayTitle = "3D Velandor";
constexpr const char* deviceErrorTitle = "error";
constexpr const char* deviceErrorText =
    "konnte DirectX 9 nicht Initialisieren. evtl DirectX updaten.";
constexpr const char* movieErrorTitle = "Velandor 3.0 -Error";
constexpr const char* movieErrorText = " konnte moviedatei nicht finden: ";

[[noreturn]] void deviceFailure() {
    messageBox(deviceErrorTitle, deviceErrorText, MessageIcon::information);
    endShow();
}

// The box names the file that was looked for in the working directory.
[[noreturn]] void movieFailure(const std::string& path) {
    displayClose();
    messageBox(movieErrorTitle, movieErrorText + path, MessageIcon::none);
    endShow();
}

void createShowRecords() {
    resetShowState();
    createHoldTable();
    createCueList();
    fontLoad(overlayFont, "Arial", 12);
}

// Stops at the first device that fails.
bool initDevices() {
    return displayInit() && mouseInit() && keyboardInit() && movieInit() && sprite3dInit();
}

void setUpDevices() {
    if (!initDevices()) deviceFailure();
    soundInit(); // without sound the show runs silent
    if (!displayOpen(show.screenWidth, show.screenHeight, bitsPerPixel, displayTitle))
        deviceFailure();
}

void loadMovies() {
    movieLoad(introMovie, "intro.mpg"); // without an intro the phase lasts until Escape
    std::string mainPath = show.lowQuality ? "Cinematics 800600.avi" : "Cinematics.avi";
    if (!movieLoad(mainMovie, mainPath)) movieFailure(mainPath);
    moviePlace(mainMovie, 0, 0, show.screenWidth, show.screenHeight);
    moviePlace(introMovie, 0, 0, show.screenWidth, show.screenHeight);
}

void loadEffects() {
    soundLoad(closingSound, "GFX\\ende.ogg");
    soundLoad(explosionSound, "GFX\\explode.ogg");
    movieSetAudio(introMovie, introVolume, centreBalance);
    soundSetVolume(closingSound, effectVolume);
    soundSetVolume(explosionSound, effectVolume);
}

void playIntro() {
    moviePlay(introMovie);
    runIntro();
    movieStop(introMovie);
}
} // namespace

void runShow() {
    processStart();
    endShowWhenMemoryRunsOut();
    createShowRecords();
    imageCaptureDesktop(desktopImage);
    runLauncher();
    setUpDevices();
    loadMovies();
    loadEffects();
    registerTalkMusicCues();
    registerTalkHoldPoints();
    playIntro();
    show.mainStartAt = int32_t(uint32_t(clockNow()) + uint32_t(mainStartGapMs));
    runMainLoop();
}
