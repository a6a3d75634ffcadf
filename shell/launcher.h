#pragma once

// The launcher window with the movie preload. Returns when the start button
// was clicked, with lowQuality, screenWidth and screenHeight set; a closed
// window ends the program through endShow.
void runLauncher();
