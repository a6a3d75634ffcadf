#pragma once
#include <vector>

#include "platform/movie_scan.h"

// Where a movie stands still, on scanned pictures (movie_scan.h: small gray
// pictures, movieScanWidth x movieScanHeight). A still is a run of pictures
// showing one settled picture (what the slide looks like for most of its
// time) for at least stillMinSeconds; it starts at the first picture that
// shows the settled picture, not at the last step of a transition into it.

constexpr double stillMinSeconds = 1.0;
constexpr int scanPixels = movieScanWidth * movieScanHeight;

using GrayPicture = std::vector<unsigned char>; // scanPixels gray levels

// The gray level by which more than a few pixels of `a` lie off `b`: the
// (pixelsIgnored + 1)-th largest difference of a pixel. A few pixels are let
// go because the encoder's noise may hit single pixels hard.
int pictureDeviation(const unsigned char* a, const unsigned char* b);
// A picture differs visibly from another: a person sees a change, not noise.
bool visibleChange(const unsigned char* gray, const unsigned char* other);
// How much of `before` a picture carries: its difference from the settled
// picture measured along the difference of `before` from it, as a share (a
// crossfade's step k of n from `before`: 1 - k/n); 0 where the two differ too
// little to tell.
double ghostShare(const GrayPicture& picture, const GrayPicture& settled,
                  const GrayPicture& before);
// Each pixel's median over the pictures (at least one).
GrayPicture medianPicture(const std::vector<GrayPicture>& pictures);
// The deviation the encoder's noise alone gives between following pictures
// of a still: the median over the pictures' steps, and never under a floor.
int noiseDeviation(const std::vector<GrayPicture>& pictures);

// A run of pictures showing one settled picture.
struct SettledRun {
    int frame = -1;           // its first picture's frame; -1: none
    double startSeconds = 0;  // that picture's time
    double endSeconds = 0;    // the time of the first picture after it
    bool toStretchEnd = true; // it lasts to the end of the stretch it was found in
    GrayPicture settled;      // the picture it shows
    int noise = 0;            // the noise's deviation in its stretch
};

// A stretch: pictures that all lie within a visible change of its first.
struct Stretch {
    std::vector<GrayPicture> pictures; // its first pictures, up to stretchKeptMax
    std::vector<int> frames;           // theirs
    std::vector<double> seconds;       // theirs
};
constexpr int stretchKeptMax = 250; // 2.3 MB: a long still's first pictures tell its picture

// The settled run of a stretch that ends at `endSeconds`: from the first to
// the last picture that shows the stretch's median picture: within the noise,
// and carrying no ghost of `before` (the slide before; empty: none known). In
// a stretch that drifts (a zoom or a pan) only pictures near the middle do,
// too few to last.
SettledRun settledRunOf(const Stretch& s, double endSeconds, const GrayPicture& before);

struct SuggestedStill {
    int frame = 0;      // the hold: the first frame showing the settled picture
    double seconds = 0; // how long it stands
};

// One scan's search, fed picture by picture. A stretch is timed in seconds,
// not frames: in a movie of variable rate a picture may stand for many frames.
struct StillSearch {
    double framesPerSecond = 25;
    Stretch stretch;                    // the stretch under way; no pictures before the first
    double lastSeconds = -1;            // the time of the latest picture; -1 before the first
    SettledRun pending;                 // the run before, which the next may continue
    GrayPicture lastStill;              // the settled picture of the latest still; empty before
    std::vector<SuggestedStill> stills; // rising
};

void stillSearchStart(StillSearch& s, double framesPerSecond);
void stillSearchTake(StillSearch& s, const MovieScanPicture& picture);
// The movie has ended at `seconds` (0: unknown, a frame after the latest
// picture): the stretch under way lasts to there.
void stillSearchEnd(StillSearch& s, double seconds);
