#pragma once
#include <AL/al.h>

#include <string>

// Ogg Vorbis tracks played from the file through a queue of OpenAL buffers
// rather than decoded whole: a track costs its first second or so of PCM
// however long it is. A feeder thread of the mixer refills the queues while
// the tracks play; loops are joined sample-exactly in the decoded PCM. The
// calls are made on the main thread, with the OpenAL context current.
struct Stream;
// Opens the file and decodes its start onto source; null: not a readable
// Ogg Vorbis file (the source is then left alone).
Stream* streamLoad(const std::string& nativePath, ALuint source);
void streamDelete(Stream* stream);          // stops it; the source stays, without buffers
void streamPlay(Stream* stream, bool loop); // from the start, also when playing
void streamStop(Stream* stream);            // stops; the next play starts from the start
bool streamPlaying(Stream* stream);         // playing, looped or not yet at its end
void streamFeederStop();                    // before the context goes; streams stay loaded
