#pragma once

// Movie 0, the talk; movie 1, the intro.
constexpr int mainMovie = 0;
constexpr int introMovie = 1;
