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
// What the mix plays, the stream's own. It is stopped and asked like any
// voice; its `playing` ends once a track played without loop has played out.
Voice* streamVoice(Stream* stream);
void streamDelete(Stream* stream);          // the caller has taken its voice off the mix
void streamPlay(Stream* stream, bool loop); // from the start, also when playing
void streamFeederStop();                    // before the device closes; streams stay loaded
