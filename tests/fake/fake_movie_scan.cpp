#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/files.h"
#include "platform/movie_scan.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
constexpr int pixelCount = movieScanWidth * movieScanHeight;
constexpr int barWidth = 16; // pixels of the moving bar, across
constexpr int barStep = 8;   // pixels the bar moves from one picture to the next
constexpr int lineLeft = 40, lineTop = 30, lineWidth = 32, lineHeight = 8; // the line of text

struct ScanMovie {
    double framesPerSecond = 25;
    std::vector<fake::ScanStretch> stretches;
    bool blank = false; // its pictures are not drawn: only their count matters
};
std::map<std::string, ScanMovie> scanMovies;
ScanMovie blankMovie; // of a file added without a scan movie

struct OpenScan {
    const ScanMovie* movie = nullptr; // null: no scan open
    int stretch = 0;                  // the stretch of the next picture
    int inStretch = 0;                // its pictures given out so far
    int given = 0;                    // pictures given out so far
    int frame = 0;                    // the next picture's frame
    bool afterDamage = false;         // a damaged stretch was passed since the last picture
    bool cutShort = false;
};
OpenScan open;
int picturesTaken = 0;
unsigned char gray[pixelCount];

int pictureCount(const ScanMovie& m) {
    int count = 0;
    for (const fake::ScanStretch& s : m.stretches)
        count += s.pictures;
    return count;
}

int frameCount(const ScanMovie& m) {
    int frames = 0;
    // Counts frames, not pictures: 10 pictures with a frameStep of 2 make 20 frames.
    for (const fake::ScanStretch& s : m.stretches)
        frames += s.pictures * s.frameStep;
    return frames;
}

// A fixed pattern in [-noise, noise] for each pixel of each picture.
int noiseAt(int picture, int pixel, int noise) {
    if (noise <= 0) return 0;
    uint32_t h = uint32_t(picture) * 2654435761u ^ uint32_t(pixel) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // For noise 2 the remainder of division by 5 is 0 to 4, which becomes -2 to 2.
    return int(h % uint32_t(2 * noise + 1)) - noise;
}

void drawBar(int left) {
    for (int y = 0; y < movieScanHeight; ++y)
        for (int x = left; x < std::min(left + barWidth, movieScanWidth); ++x)
            gray[y * movieScanWidth + x] = 255;
}

void drawLine(int level) {
    for (int y = lineTop; y < lineTop + lineHeight; ++y)
        for (int x = lineLeft; x < lineLeft + lineWidth; ++x)
            gray[y * movieScanWidth + x] = uint8_t(level);
}

// `picture` counts the movie's pictures; `inStretch` the stretch's.
void draw(const fake::ScanStretch& s, int picture, int inStretch) {
    for (int i = 0; i < pixelCount; ++i)
        gray[i] = uint8_t(std::clamp(s.level + noiseAt(picture, i, s.noise), 0, 255));
    for (int x = 0; x < std::min(s.markPixels, movieScanWidth); ++x)
        gray[x] = 255;
    if (s.lineLevel >= 0) drawLine(s.lineLevel);
    if (s.panPictures > 0) drawBar(inStretch / s.panPictures % movieScanWidth);
    if (s.moving) drawBar(picture * barStep % movieScanWidth);
}
} // namespace

namespace fake {
namespace internal {
void resetMovieScan() {
    scanMovies.clear();
    open = OpenScan{};
    picturesTaken = 0;
}
} // namespace internal

void setScanMovie(const std::string& path, double framesPerSecond,
                  const std::vector<ScanStretch>& stretches) {
    scanMovies[path] = ScanMovie{framesPerSecond, stretches};
}

int scanPicturesTaken() {
    return picturesTaken;
}
} // namespace fake

namespace {
const ScanMovie* scanMovieOf(const std::string& path) {
    auto found = scanMovies.find(path);
    if (found != scanMovies.end()) return &found->second;
    if (!fileExists(path) || fake::failures().loads.count(path)) return nullptr;
    int frames = 0;
    fake::internal::movieForm(path, blankMovie.framesPerSecond, frames);
    fake::ScanStretch all;
    all.pictures = frames;
    blankMovie.stretches = {all};
    blankMovie.blank = true;
    return &blankMovie;
}

// Past damaged stretches: false at the end of the movie.
bool skipDamage(const std::vector<fake::ScanStretch>& stretches) {
    for (;;) {
        while (open.stretch < int(stretches.size()) &&
               open.inStretch >= stretches[size_t(open.stretch)].pictures) {
            ++open.stretch;
            open.inStretch = 0;
        }
        if (open.stretch >= int(stretches.size())) return false;
        const fake::ScanStretch& s = stretches[size_t(open.stretch)];
        if (!s.damaged) return true;
        open.frame += s.pictures * s.frameStep;
        open.inStretch = s.pictures;
        open.afterDamage = true;
        open.cutShort = open.stretch + 1 == int(stretches.size());
    }
}
} // namespace

bool movieScanOpen(const std::string& path, MovieScanFacts& facts, std::string& why) {
    fake::internal::record("movieScanOpen " + path);
    open = OpenScan{};
    const ScanMovie* movie = scanMovieOf(path);
    if (!movie) {
        why = fileExists(path) ? "cannot be read as a movie" : "missing";
        return false;
    }
    open.movie = movie;
    double fps = open.movie->framesPerSecond;
    bool variable = std::any_of(open.movie->stretches.begin(), open.movie->stretches.end(),
                                [](const fake::ScanStretch& s) { return s.frameStep != 1; });
    facts = MovieScanFacts{fps, frameCount(*open.movie), frameCount(*open.movie) / fps, variable};
    return true;
}

bool movieScanNext(MovieScanPicture& picture) {
    if (!open.movie) return false;
    const std::vector<fake::ScanStretch>& stretches = open.movie->stretches;
    if (!skipDamage(stretches)) return false;
    const fake::ScanStretch& s = stretches[size_t(open.stretch)];
    if (!open.movie->blank) draw(s, open.given, open.inStretch);
    ++open.given;
    picture =
        MovieScanPicture{open.frame, open.frame / open.movie->framesPerSecond,
                         double(open.given) / pictureCount(*open.movie), gray, open.afterDamage};
    open.afterDamage = false;
    open.frame += s.frameStep;
    ++open.inStretch;
    ++picturesTaken;
    return true;
}

bool movieScanCutShort() {
    return open.cutShort;
}

void movieScanClose() {
    // Closing with no scan open leaves no log entry.
    if (!open.movie) return;
    fake::internal::record("movieScanClose");
    open = OpenScan{};
}
