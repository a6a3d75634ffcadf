// Makes the program's own effect sounds, used when a talk folder has none:
// the launcher's start sound, the finale's closing music and its explosion.
// 16-bit mono WAV at 22,050 Hz, the same bytes on every build.
// Usage: make_effects FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int sampleRate = 22050;
constexpr double pi = 3.14159265358979323846;

struct Wave {
    std::vector<double> samples; // -1 to 1
};

Wave silence(double seconds) {
    return Wave{std::vector<double>(size_t(seconds * sampleRate), 0.0)};
}

// A plucked tone: a quick rise, then an exponential fall with the given half-life.
void addTone(Wave& w, double start, double seconds, double hz, double level, double halfLife) {
    size_t first = size_t(start * sampleRate);
    size_t count = size_t(seconds * sampleRate);
    for (size_t i = 0; i < count && first + i < w.samples.size(); ++i) {
        double t = double(i) / sampleRate;
        double rise = std::min(1.0, t / 0.01);
        double fall = std::exp2(-t / halfLife);
        double tail = std::min(1.0, (seconds - t) / 0.05); // no click at the end
        w.samples[first + i] += level * rise * fall * tail * std::sin(2 * pi * hz * t);
    }
}

// Low-passed noise with a deep thump under it, both dying away.
void addBlast(Wave& w, double seconds) {
    uint32_t state = 12345;
    double low = 0;
    size_t count = std::min(w.samples.size(), size_t(seconds * sampleRate));
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / sampleRate;
        state = state * 1664525u + 1013904223u;
        double noise = double(state >> 8) / double(1u << 24) * 2 - 1;
        low += (noise - low) * 0.08;
        double fall = std::exp2(-t / 0.35);
        double rise = std::min(1.0, t / 0.005);
        double thump = std::sin(2 * pi * (55 - 20 * t) * t) * std::exp2(-t / 0.25);
        w.samples[i] += rise * fall * (2.2 * low + 0.6 * thump);
    }
}

void putLe(std::FILE* f, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((value >> (8 * i)) & 0xff), f);
}

bool writeWav(const std::string& path, const Wave& w) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint32_t dataBytes = uint32_t(w.samples.size() * 2);
    std::fputs("RIFF", f);
    putLe(f, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", f);
    putLe(f, 16, 4);
    putLe(f, 1, 2); // PCM
    putLe(f, 1, 2); // mono
    putLe(f, sampleRate, 4);
    putLe(f, sampleRate * 2, 4);
    putLe(f, 2, 2);
    putLe(f, 16, 2);
    std::fputs("data", f);
    putLe(f, dataBytes, 4);
    for (double s : w.samples)
        putLe(f, uint32_t(int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32000))), 2);
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

Wave startSound() {
    Wave w = silence(0.7);
    addTone(w, 0.0, 0.35, 659.26, 0.5, 0.12);
    addTone(w, 0.2, 0.5, 987.77, 0.45, 0.15);
    return w;
}

// A slow arpeggio of a major chord, held long enough to carry the pause
// before the explosion.
Wave closingSound() {
    Wave w = silence(7.0);
    const double notes[] = {261.63, 329.63, 392.00, 523.25, 659.26};
    for (int i = 0; i < 5; ++i)
        addTone(w, 0.4 * i, 7.0 - 0.4 * i, notes[i], 0.16, 1.6);
    return w;
}

Wave explosionSound() {
    Wave w = silence(3.0);
    addBlast(w, 3.0);
    return w;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_effects FOLDER\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";
    bool ok = writeWav(dir + "start.wav", startSound()) &&
              writeWav(dir + "ende.wav", closingSound()) &&
              writeWav(dir + "explode.wav", explosionSound());
    if (!ok) std::fprintf(stderr, "make_effects: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
