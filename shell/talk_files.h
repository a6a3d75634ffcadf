#pragma once

// The media files of a talk, relative to the talk's folder ("\" as separator).
// The music tracks are listed by the soundtrack (talkMusicPaths).
constexpr const char* introFile = "intro.mpg";
constexpr const char* mainMovieFile = "Cinematics.avi";
constexpr const char* lowQualityMovieFile = "Cinematics 800600.avi";
constexpr const char* closingSoundFile = "GFX\\ende.ogg";
constexpr const char* explosionSoundFile = "GFX\\explode.ogg";
constexpr const char* startSoundFile = "GFX\\start.wav";
