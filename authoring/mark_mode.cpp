#include "authoring/mark_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "authoring/suggest_holds.h"
#include "platform/design_size.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/i18n.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/movie.h"
#include "platform/movie_scan.h"
#include "platform/process.h"
#include "playback/presenter_keys.h"
#include "show/objects.h"
#include "talk/talk_file.h"

MarkState mark;

namespace {
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2; // a bad talk file, or none to mark
constexpr int bitsPerPixel = 32;
constexpr int markFontPoints = 14;
constexpr const char* backupSuffix = ".bak";
constexpr size_t maxTalkFileBytes = 1 << 20; // as readTalkFile reads it

std::string program; // in messages on standard error

// ---- start -------------------------------------------------------------------

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A movie of its own: its folder is the talk folder, talk.toml beside it or new.
bool enterMovieFolder(const std::string& moviePath) {
    std::string folder = folderOf(moviePath);
    mark.movie = moviePath.substr(folder.size());
    mark.talkShown = folder + talkFileName;
    if (folder.empty() || fileSetWorkingDir(folder)) return true;
    std::fprintf(stderr, i18nText("%s: cannot enter the folder of %s\n"), program.c_str(),
                 moviePath.c_str());
    return false;
}

// A new talk ends a frame before the movie's last, its finale with its end.
void newTalk() {
    mark.talk = Talk{};
    mark.talk.title = fileTitle(mark.movie);
    mark.talk.movie = mark.movie;
    mark.talk.endFrame = std::max(0, mark.lastFrame - 1);
    mark.talk.finaleFromFrame = mark.talk.endFrame;
}

bool readMarkTalk(bool ownMovie) {
    std::string fault;
    Talk read;
    if (!readTalkFile(mark.talkShown, read, fault)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), fault.c_str());
        return false;
    }
    if (read.source.empty() && !ownMovie) {
        std::fprintf(stderr, i18nText("%s: %s: no such file; --mark MOVIE makes one\n"),
                     program.c_str(), mark.talkShown.c_str());
        return false;
    }
    if (read.source.empty()) return true;
    fileReadText(talkFileName, mark.oldText, maxTalkFileBytes);
    mark.talk = read;
    mark.finaleSet = true;
    if (!ownMovie) mark.movie = read.movie;
    return true;
}

bool probeMovie(const std::string& shown, MovieFacts& facts) {
    if (movieProbe(mark.movie, facts) && facts.frameCount > 0) return true;
    std::fprintf(stderr, i18nText("%s: %s: no movie that can be played\n"), program.c_str(),
                 shown.c_str());
    return false;
}

// Computed once at start, with its progress on the terminal: a key then jumps at once.
void findStills() {
    MovieScanFacts facts;
    std::string fault;
    mark.stills = stillFrames(suggestedStills(mark.movie, facts, fault, true));
    if (!fault.empty())
        std::fprintf(stderr, i18nText("%s: %s: no suggested stills: %s\n"), program.c_str(),
                     mark.movie.c_str(), fault.c_str());
}

// The movie keeps its aspect in the area above the strip, centred.
void placeMovie(const MovieFacts& facts) {
    int areaHeight = designHeight - markStripHeight;
    int width = designWidth, height = areaHeight;
    if (facts.width > 0 && facts.height > 0) {
        height = std::min(areaHeight,
                          int(std::lround(double(designWidth) * facts.height / facts.width)));
        width =
            std::min(designWidth, int(std::lround(double(height) * facts.width / facts.height)));
    }
    moviePlace(mainMovie, (designWidth - width) / 2, (areaHeight - height) / 2, width, height);
}

bool openScreen() {
    processStart();
    if (displayInit() && inputKeyboardInit() && movieInit() &&
        displayOpen(designWidth, designHeight, bitsPerPixel, mark.talk.title))
        return true;
    std::fprintf(stderr, i18nText("%s: no display, keyboard or movie player\n"), program.c_str());
    return false;
}

bool loadMovie(const MovieFacts& facts) {
    fontLoad(markFont, "Arial", markFontPoints);
    if (!movieLoad(mainMovie, mark.movie)) {
        std::fprintf(stderr, i18nText("%s: %s cannot be played\n"), program.c_str(),
                     mark.movie.c_str());
        return false;
    }
    placeMovie(facts);
    moviePlay(mainMovie);
    moviePause(mainMovie);
    movieMoveTo(mainMovie, 0);
    return true;
}

// ---- keys ----------------------------------------------------------------------

bool sameCues(const std::vector<TalkCue>& a, const std::vector<TalkCue>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].frame != b[i].frame || a[i].file != b[i].file || a[i].volume != b[i].volume)
            return false;
    return true;
}

void stopPlaying() {
    if (!mark.playing) return;
    moviePause(mainMovie);
    mark.playing = false;
    movieMoveTo(mainMovie, mark.frame); // the frame the strip names is the one shown
}

// A move ends the note of the key before.
void goTo(int frame) {
    mark.note.clear();
    stopPlaying();
    mark.frame = std::clamp(frame, 0, mark.lastFrame);
    movieMoveTo(mainMovie, mark.frame);
}

void togglePlay() {
    mark.note.clear();
    if (mark.playing) {
        stopPlaying();
        return;
    }
    if (mark.frame >= mark.lastFrame) return;
    movieResume(mainMovie);
    mark.playing = true;
}

// The places Page Up and Page Down go to: holds and suggested stills.
std::vector<int> jumpPlaces() {
    std::vector<int> places(mark.stills);
    places.insert(places.end(), mark.marks.holds.begin(), mark.marks.holds.end());
    std::sort(places.begin(), places.end());
    return places;
}

void jump(bool forward) {
    std::vector<int> places = jumpPlaces();
    if (forward) {
        auto next = std::upper_bound(places.begin(), places.end(), mark.frame);
        if (next != places.end()) goTo(*next);
        return;
    }
    auto below = std::lower_bound(places.begin(), places.end(), mark.frame);
    if (below != places.begin()) goTo(*(below - 1));
}

} // namespace

int markHoldIndexAt(int frame) {
    const std::vector<int32_t>& holds = mark.marks.holds;
    auto at = std::find(holds.begin(), holds.end(), frame);
    return at == holds.end() ? -1 : int(at - holds.begin());
}

namespace {

// The format's %d filled with n: a text whose number sits where its language puts it.
std::string numbered(const char* format, int n) {
    char text[256];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Back lands backLeadFrames before a hold: holds closer than that cannot be.
int holdTooClose(int frame) {
    for (size_t i = 0; i < mark.marks.holds.size(); ++i)
        if (std::abs(mark.marks.holds[i] - frame) <= backLeadFrames) return int(i);
    return -1;
}

void toggleHold() {
    std::vector<int32_t>& holds = mark.marks.holds;
    int at = markHoldIndexAt(mark.frame);
    if (at >= 0) {
        holds.erase(holds.begin() + at);
        if (size_t(at) < mark.marks.loops.size())
            mark.marks.loops.erase(mark.marks.loops.begin() + at);
        mark.note = i18nText("Hold removed");
        return;
    }
    int close = holdTooClose(mark.frame);
    if (close >= 0) {
        mark.note = std::string(i18nText("Too close to hold")) + " " + std::to_string(close);
        return;
    }
    auto place = std::upper_bound(holds.begin(), holds.end(), mark.frame);
    std::vector<int32_t>& loops = mark.marks.loops;
    loops.resize(holds.size(), -1);
    loops.insert(loops.begin() + (place - holds.begin()), -1);
    holds.insert(place, mark.frame);
    mark.note = numbered(i18nText("Hold %d set"), markHoldIndexAt(mark.frame));
}

// L: the frame shown starts the loop of the hold after it, or, where it starts
// that loop already, no longer does. A loop lies after the hold before.
void toggleLoop() {
    const std::vector<int32_t>& holds = mark.marks.holds;
    auto after = std::upper_bound(holds.begin(), holds.end(), mark.frame);
    if (after == holds.end()) {
        mark.note = i18nText("No hold after this frame to loop into");
        return;
    }
    size_t hold = size_t(after - holds.begin());
    if (hold > 0 && holds[hold - 1] >= mark.frame) {
        mark.note = i18nText("A loop starts after the hold before it");
        return;
    }
    std::vector<int32_t>& loops = mark.marks.loops;
    loops.resize(holds.size(), -1);
    if (loops[hold] == mark.frame) {
        loops[hold] = -1;
        mark.note = numbered(i18nText("Loop of hold %d removed"), int(hold));
        return;
    }
    loops[hold] = mark.frame;
    mark.note = numbered(i18nText("Hold %d loops from here"), int(hold));
}

// A new cue plays the track of the cue before it (the first cue when none is
// before), at its volume; a cue on the frame is removed.
void toggleCue() {
    std::vector<TalkCue>& music = mark.marks.music;
    for (size_t i = 0; i < music.size(); ++i)
        if (music[i].frame == mark.frame) {
            music.erase(music.begin() + long(i));
            mark.note = i18nText("Music removed");
            return;
        }
    if (music.empty()) {
        mark.note = i18nText("No music: first a [[music]] entry in talk.toml");
        return;
    }
    size_t from = 0;
    while (from + 1 < music.size() && music[from + 1].frame < mark.frame)
        ++from;
    TalkCue cue{mark.frame, music[from].file, music[from].volume};
    auto later = std::find_if(music.begin(), music.end(),
                              [](const TalkCue& c) { return c.frame > mark.frame; });
    music.insert(later, cue);
    mark.note = i18nText("Music set: ") + cue.file;
}

// The show ends once past end_frame: it must lie before the movie's last frame.
void setEnd() {
    if (mark.frame >= mark.lastFrame) {
        mark.note = i18nText("The end must lie before the last frame");
        return;
    }
    mark.marks.endFrame = mark.frame;
    if (!mark.finaleSet) mark.marks.finaleFromFrame = mark.frame;
    mark.note = i18nText("End set");
}

void setFinale() {
    mark.marks.finaleFromFrame = mark.frame;
    mark.finaleSet = true;
    mark.note = i18nText("Finale from here");
}

void askOrLeave() {
    if (!markChanged()) {
        mark.leaving = true;
        return;
    }
    mark.asking = true;
    mark.note = i18nText("Not saved. S: save, Esc: discard");
}

// While asking, only S (save and leave) and Escape (leave) count.
void answerStep() {
    if (inputKeyReleased(key::escape)) mark.leaving = true;
    if (inputKeyReleased(key::s) && markSave()) mark.leaving = true;
}

void moveKeys() {
    if (inputKeyReleased(key::space)) togglePlay();
    if (inputKeyReleased(key::left)) goTo(mark.frame - 1);
    if (inputKeyReleased(key::right)) goTo(mark.frame + 1);
    if (inputKeyReleased(key::pageUp)) jump(true);
    if (inputKeyReleased(key::pageDown)) jump(false);
    if (inputKeyReleased(key::home)) goTo(0);
    if (inputKeyReleased(key::end)) goTo(mark.lastFrame);
}

void markKeys() {
    if (inputKeyReleased(key::h)) toggleHold();
    if (inputKeyReleased(key::l)) toggleLoop();
    if (inputKeyReleased(key::c)) toggleCue();
    if (inputKeyReleased(key::e)) setEnd();
    if (inputKeyReleased(key::f)) setFinale();
    if (inputKeyReleased(key::s)) markSave();
    if (inputKeyReleased(key::escape)) askOrLeave();
}

// ---- save ------------------------------------------------------------------------

// A talk.toml of our own: the new talk with the marks, holds labelled.
std::string newTalkText() {
    Talk t = mark.talk;
    t.holds.clear();
    for (size_t i = 0; i < mark.marks.holds.size(); ++i) {
        t.holds.push_back(talkHold(mark.marks.holds[i], markHoldLabel(int(i))));
        t.holds.back().loopFrom = markLoopOf(mark.marks, i);
    }
    t.music = mark.marks.music;
    t.endFrame = mark.marks.endFrame;
    t.finaleFromFrame = mark.marks.finaleFromFrame;
    return talkToml(t);
}

bool saveFailed(const std::string& why) {
    std::fprintf(stderr, i18nText("%s: %s not saved: %s\n"), program.c_str(),
                 mark.talkShown.c_str(), why.c_str());
    mark.note = i18nText("Not saved: ") + why;
    return false;
}

void markLoop() {
    for (;;) {
        loopTickBegan();
        if (processStopRequested()) return;
        inputKeyboardRefresh();
        markFollowStep();
        markKeysStep();
        markDrawStep();
        if (mark.leaving) return;
        loopWait(markTickMicroseconds);
    }
}
} // namespace

namespace {
bool sameLoops(const TalkMarks& a, const TalkMarks& b) {
    for (size_t i = 0; i < a.holds.size(); ++i)
        if (markLoopOf(a, i) != markLoopOf(b, i)) return false;
    return true;
}
} // namespace

bool markChanged() {
    const TalkMarks& a = mark.marks;
    const TalkMarks& b = mark.savedMarks;
    return a.holds != b.holds || !sameLoops(a, b) || !sameCues(a.music, b.music) ||
           a.endFrame != b.endFrame || a.finaleFromFrame != b.finaleFromFrame;
}

// The text is checked as the show will read it before anything is written; the
// old file is copied to talk.toml.bak first, then replaced whole or not at all.
bool markSave() {
    std::string text =
        mark.oldText.empty() ? newTalkText() : talkEditText(mark.oldText, mark.marks);
    std::string fault = talkTextFault(mark.talkShown, text);
    if (!fault.empty()) return saveFailed(fault);
    std::string backup = std::string(talkFileName) + backupSuffix;
    if (!mark.oldText.empty() && !fileCopy(talkFileName, backup))
        return saveFailed(backup + i18nText(" cannot be written"));
    if (!fileReplaceText(talkFileName, text)) return saveFailed(fileLastProblem());
    mark.oldText = text;
    mark.savedMarks = mark.marks;
    mark.saved = true;
    mark.note = "";
    return true;
}

// A movie meeting its end is stopped and rewound by the player: it is shown
// paused on its last frame again.
void markFollowStep() {
    if (!mark.playing) return;
    int frame = movieQuery(mainMovie);
    if (frame > 0) {
        mark.frame = frame;
        return;
    }
    if (frame < 0 || mark.frame == 0) return;
    mark.playing = false;
    moviePlay(mainMovie);
    moviePause(mainMovie);
    mark.frame = mark.lastFrame;
    movieMoveTo(mainMovie, mark.frame);
}

void markKeysStep() {
    if (mark.asking) {
        answerStep();
        return;
    }
    moveKeys();
    markKeys();
}

int runMarkMode(const std::string& programName, const std::string& markMovie) {
    program = programName;
    mark = MarkState{};
    mark.talkShown = talkFileName;
    bool ownMovie = !markMovie.empty();
    if (ownMovie && !enterMovieFolder(markMovie)) return exitFailed;
    if (!readMarkTalk(ownMovie)) return exitUsage;
    MovieFacts facts;
    if (!probeMovie(ownMovie ? markMovie : mark.movie, facts)) return exitFailed;
    mark.lastFrame = facts.frameCount - 1;
    mark.framesPerSecond = facts.framesPerSecond > 0 ? facts.framesPerSecond : 25;
    if (mark.oldText.empty()) newTalk();
    mark.marks = mark.savedMarks = talkMarks(mark.talk);
    findStills();
    if (!openScreen() || !loadMovie(facts)) return exitFailed;
    markLoop();
    movieRelease(mainMovie);
    displayClose();
    processExit(processStopRequested() ? processStopExitCode() : exitDone);
}
