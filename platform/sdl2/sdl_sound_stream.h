#pragma once
#include <string>

struct Voice;

// Ogg Vorbis tracks played from the file rather than decoded whole: a track
// costs its first second or so of PCM however long it is. A feeder thread of
// the mixer decodes ahead into each playing track's ring while the mix plays
// it; loops are joined sample-exactly in the decoded PCM. Main thread only.
struct Stream;
// Opens the file and decodes its start; null: not a readable Ogg Vorbis file.
// deviceRate: the open device's frames per second.
Stream* streamLoad(const std::string& nativePath, int deviceRate);
Voice* streamVoice(Stream* stream);         // what the mix plays; the stream's own
void streamDelete(Stream* stream);          // the caller has taken its voice off the mix
void streamPlay(Stream* stream, bool loop); // from the start, also when playing
void streamStop(Stream* stream);            // stops; the next play starts from the start
bool streamPlaying(Stream* stream);         // playing, looped or not yet at its end
void streamFeederStop();                    // before the device closes; streams stay loaded
