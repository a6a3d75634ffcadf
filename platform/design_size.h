#pragma once

// The picture the show is designed for, in pixels: the display and the movie
// in normal quality, the finale's geometry, and the stand-in wherever a real
// size is not known yet. Shared by the show and the real platform.
constexpr int designWidth = 1024;
constexpr int designHeight = 768;
