#pragma once

// The show's numbered objects, each number defined here once. The platform
// facilities name their objects by numbers the caller chooses (platform/*.h);
// the show and its tests take them from this list.

// Movies (movie.h).
constexpr int mainMovie = 0;  // the talk
constexpr int introMovie = 1; // the intro, when the talk has one

// Sounds (sound.h). The music tracks take handles of the facility's choosing.
constexpr int closingSound = 4;   // the finale's closing music
constexpr int explosionSound = 5; // the finale's explosion
constexpr int everySound = -1;    // soundStop: every sound

// Images (images.h).
constexpr int desktopImage = 0; // the snapshot of the show's monitor, taken at start-up
constexpr int tileImage = 1;    // one black finale tile

// Sprites (sprites.h): the finale's background, then its tiles.
constexpr int backgroundSprite = 0;
constexpr int firstTileSprite = 1; // tiles are 1 to 1419, in creation order

// Fonts (fonts.h).
constexpr int overlayFont = 0; // the diagnostics overlay
constexpr int consoleLargeFont = 1;
constexpr int consoleMediumFont = 2;
constexpr int consoleSmallFont = 3;
constexpr int markFont = 4; // the strip of --mark

// Windows (windows.h).
constexpr int launcherWindow = 0;
constexpr int feedbackWindow = 1;

// Controls (windows.h): numbers are unique across windows.
constexpr int startButton = 0;          // launcher
constexpr int launcherInstructions = 1; // launcher
constexpr int progressBar = 2;          // launcher
constexpr int preloadStatus = 3;        // launcher
constexpr int feedbackPrompt = 4;       // feedback window
constexpr int sendButton = 5;           // feedback window
constexpr int feedbackEditor = 6;       // feedback window
constexpr int lowQualityBox = 7;        // launcher

// Open files (files.h).
constexpr int copyProbeFile = 0;  // shutdown: is the temporary copy readable now
constexpr int mediaProbeFile = 1; // pre-flight check: is a media file readable
