#pragma once
#include <string>
#include <vector>

// Sound mixer. Main thread only. When soundInit failed every call does nothing,
// loads return 0 and queries return false. Every call on a number that names
// no sound does nothing.
// The device soundInit opens, by one of the names soundDeviceNames lists; ""
// or a name it does not list: the system's default device.
void soundSelectDevice(const std::string& name);
bool soundInit(); // false: no sound device (also when the selected one cannot be opened)
// Decodes a WAV or Ogg Vorbis file to learn its length; any time, also without a device.
bool soundProbe(const std::string& path, double& seconds); // false: missing or undecodable
std::vector<std::string> soundDeviceNames();    // output devices; any time, also before soundInit
bool soundDeviceKnown(const std::string& name); // listed by soundDeviceNames as it stands; any time
// Loads WAV (decoded whole) or Ogg Vorbis (played from the file). sound -1: the facility picks a
// handle (never 0, never -1). Returns the sound's number, or 0 when the file cannot be loaded.
int soundLoad(int sound, const std::string& path);
void soundSetVolume(int sound, int volume); // clamped to 0-100; 0 silent, 100 full
void soundPlay(int sound, bool loop);       // from the start, also when already playing
bool soundExists(int sound);
bool soundPlaying(int sound);
void soundStop(int sound); // stops and rewinds; -1 stops every sound
