#pragma once
#include <string>

// Movie scan: reads a movie file through once, picture by picture, without
// showing or sounding anything, so that the show can see where the picture
// stands still. Main thread; one scan at a time.
//
// Frames are numbered as the movie player numbers them (movie.h): frame =
// round((time of the picture - time of the first picture) * framesPerSecond),
// with framesPerSecond the container's average frame rate, and clamped to the
// last frame. So a frame found here is the frame the show stops on.

constexpr int movieScanWidth = 128; // pixels of a scanned picture, across
constexpr int movieScanHeight = 72; // and down; the whole movie picture, scaled by area

struct MovieScanFacts {
    double framesPerSecond = 0; // the player's rate
    int frameCount = 0;         // the player's frames, from the container's duration; 0 unknown
    double seconds = 0;         // the container's duration; 0 unknown
    // The pictures do not follow one another at one rate (a screen recording):
    // frames then count by time, not by picture.
    bool variableRate = false;
};

struct MovieScanPicture {
    int frame = 0;       // numbered as above
    double seconds = 0;  // time of the picture after the first picture's
    double progress = 0; // 0 to 1: how much of the movie has been read
    // movieScanWidth x movieScanHeight gray levels, rows packed, 0 black to
    // 255 white; valid until the next call.
    const unsigned char* gray = nullptr;
    // The decoder met damage since the picture before (data it could not
    // decode, or a picture it had to patch up): the movie is damaged between them.
    bool afterDamage = false;
};

// False with `why` in a few words: missing, unreadable, no picture.
bool movieScanOpen(const std::string& path, MovieScanFacts& facts, std::string& why);
// The next picture in the order shown; false at the end of the movie (a part
// that cannot be read ends it as well) or with no scan open.
bool movieScanNext(MovieScanPicture& picture);
// After movieScanNext gave false: the pictures ended at a part of the file
// that could not be read, not at the file's end.
bool movieScanCutShort();
void movieScanClose(); // no effect with no scan open
