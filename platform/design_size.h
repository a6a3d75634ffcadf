#pragma once

// The picture the show is designed for, in pixels: the display and the movie
// in normal quality, the finale's geometry, and the stand-in wherever a real
// size is not known yet. Shared by the show and the real platform.
constexpr int designWidth = 1024;
constexpr int designHeight = 768;
// The launcher's low-quality choice: the display and the smaller movie.
constexpr int lowQualityWidth = 800;
constexpr int lowQualityHeight = 600;
