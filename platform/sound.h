#pragma once
#include <string>

// Sound mixer. Main thread only. When soundInit failed every call does nothing,
// loads return 0 and queries return false. Every call on a number that names
// no sound does nothing.
bool soundInit(); // false: no sound device
// Loads WAV or Ogg Vorbis whole. sound -1: the facility picks a handle (never 0,
// never -1). Returns the sound's number, or 0 when the file cannot be loaded.
int soundLoad(int sound, const std::string& path);
void soundSetVolume(int sound, int volume); // clamped to 0-100; 0 silent, 100 full
void soundPlay(int sound, bool loop);       // from the start, also when already playing
bool soundExists(int sound);
bool soundPlaying(int sound);
void soundStop(int sound); // stops and rewinds; -1 stops every sound
