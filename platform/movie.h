#pragma once
#include <string>
#include <vector>

// Movie player. Main thread only. Every call on a number with no movie does
// nothing; a query on it returns 0. Positions are frames counted from 0.
bool movieInit(); // false: movies cannot be played here
// The sound device of movies loaded from now on, by a name or description that
// movieAudioDevices lists; "" or a name it does not list: the default device.
void movieSelectAudioDevice(const std::string& name);
std::vector<std::string> movieAudioDevices(); // "name (description)"; any time
// How movies loaded from now on are drawn: through the GPU (hardware decoding
// where safe), by the CPU, or automatic: the GPU where the display has one.
// A GPU path that cannot start falls back to the CPU with one line on
// standard error, and every later movie then takes the CPU path.
enum class MovieOutput { automatic, gpu, cpu };
void movieChooseOutput(MovieOutput output);
bool movieAudioDeviceKnown(const std::string& name); // a name or description listed; any time
// What a file holds, read without showing anything. False: missing or no picture.
struct MovieFacts {
    double framesPerSecond = 0;
    int frameCount = 0;
    int width = 0, height = 0;
};
bool movieProbe(const std::string& path, MovieFacts& facts);
bool movieLoad(int movie,
               const std::string& path); // false: missing or unplayable; then no movie exists
// movieLoad in two steps, so that other work (another movie's load included)
// goes on while the player opens the file and decodes its first frame. Between
// the two steps the number names no movie.
void movieLoadStart(int movie, const std::string& path);
bool movieLoadWait(int movie); // what movieLoad returns; false also with no load started
void moviePlace(int movie, int x, int y, int width, int height); // display pixels
// The loaded movie's picture at its display aspect (the sample aspect applied),
// in pixels; false with no movie or no picture yet.
bool movieDisplaySize(int movie, int& width, int& height);
void movieSetAudio(int movie, int volume, int balance); // volume 0-100, balance -100 (left) to 100
void moviePlay(int movie);   // in the display's window, from the first frame
void moviePause(int movie);  // playing -> paused; no effect otherwise
void movieResume(int movie); // paused (also moved while paused) -> playing; no effect otherwise
void movieStop(int movie);   // stops and rewinds to frame 0
void movieMoveTo(int movie, int frame); // playing goes on from there; paused stays paused
// Frames from..to play over and over: after `to` the player goes on at `from`
// by itself, and no frame after `to` is shown. A movie before `from` plays
// into the stretch; one past `to` when it is set plays on. from < 0 (or to <
// from) ends the loop, and the movie plays on from where it stands. The same
// stretch again, given every tick, wraps sooner than the player would alone
// (once `to` has been on screen a frame period). A stop or a new play ends it.
void movieLoop(int movie, int from, int to);
// Milliseconds until the loop's next wrap is due (movieLoop then makes it); -1: none due.
int movieLoopDueIn(int movie);
// -1 paused; 0 stopped, never started, moved while paused, or meeting its end
// (which stops and rewinds it); otherwise the frame shown.
int movieQuery(int movie);
// A still (stills.h) over the movie's picture at once, at the movie's own shape
// and place (as the player fits its picture into that place), until
// movieHideStill; the movie plays, pauses and moves on beneath it. False, and
// nothing shown: no movie, or that still is not decoded yet.
bool movieShowStill(int movie, int still);
void movieHideStill(int movie); // no effect when none is shown
// No move pending, and paused with the picture on that frame exactly, or
// playing a loop (movieLoop) that ends on that frame, on a frame of its stretch.
bool movieStandsOn(int movie, int frame);
void movieRelease(int movie); // stops it; the number then names nothing
// movieRelease without waiting for the player: a stalled player's threads may
// never return. It is destroyed on a thread of its own (its window goes once
// that returns); the number names nothing at once and can be loaded again.
void movieAbandon(int movie);
