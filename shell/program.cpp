#include "shell/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "authoring/mark_mode.h"
#include "authoring/preflight.h"
#include "authoring/suggest_holds.h"
#include "platform/chatter.h"
#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/monitors.h"
#include "platform/movie.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "rehearsals/rehearsal_report.h"
#include "shell/startup.h"
#include "shell/version.h"
#include "show/build_variant.h"
#include "show/options.h"
#include "show/screens.h"
#include "talk/talk.h"
#include "talk/talk_chooser.h"
#include "talk/talk_file.h"

namespace {
constexpr int exitDone = 0;
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
// show.conf is a few lines; a larger file is no settings file and is not read.
constexpr size_t showConfMaxBytes = 1 << 20;

std::string programName(int argc, char* argv[]) {
    std::string path = argc > 0 && argv[0] ? argv[0] : "velandor";
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int usageFailure(const std::string& program, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), usageText(program).c_str());
    return exitUsage;
}

// A PIN in show.conf is a secret: the file must be the user's alone.
bool remotePinKept(const std::string& path, const std::vector<Setting>& given, std::string& error) {
    bool pin = false;
    for (const Setting& s : given)
        pin |= s.id == OptionId::remotePin;
    if (!pin || !fileReadableByOthers(path)) return true;
    error = path + i18nText(": holds remotePin but others may read it (chmod 600 ") + path + ")";
    return false;
}

// show.conf, when there is one; false with `error` naming the file and line.
bool readShowConf(std::vector<Setting>& given, std::string& error) {
    std::string path = showConfPath();
    std::string text;
    if (path.empty() || !fileReadText(path, text, showConfMaxBytes)) return true;
    if (parseShowConf(text, given, error)) return remotePinKept(path, given, error);
    error = path + ": " + error;
    return false;
}

int listScreens() {
    std::vector<Monitor> monitors = monitorList();
    if (monitors.empty())
        std::printf("%s", i18nText("no monitors found (no X display or no RandR 1.5)\n"));
    for (int i = 0; i < int(monitors.size()); ++i)
        std::printf("%s\n", monitorLine(i, monitors[i]).c_str());
    return exitDone;
}

void printAudioDevices(std::FILE* to) {
    std::fprintf(to, "%s", i18nText("Music and effects (pass the name as it stands):\n"));
    for (const std::string& name : soundDeviceNames())
        std::fprintf(to, "  %s\n", name.c_str());
    std::fprintf(to, "%s",
                 i18nText("Movie sound (pass the name before the brackets or the description):\n"));
    for (const std::string& name : movieAudioDevices())
        std::fprintf(to, "  %s\n", name.c_str());
}

int listAudioDevices() {
    printAudioDevices(stdout);
    return exitDone;
}

// A sound device that neither the mixer nor the movie player knows would
// leave the whole show silent: it is refused before any window opens. One of
// them knowing it is enough: that one uses it, the other its default.
bool audioDeviceKnown(const std::string& program) {
    const std::string& name = options.audioDevice;
    if (name.empty() || soundDeviceKnown(name) || movieAudioDeviceKnown(name)) return true;
    std::fprintf(stderr, i18nText("%s: no sound device '%s'; the sound devices are:\n"),
                 program.c_str(), name.c_str());
    printAudioDevices(stderr);
    return false;
}

// An unknown screen is found before any window opens. Without monitors
// (no RandR) only the default stands: the whole desktop.
bool screenKnown(const std::string& program) {
    if (options.screen.empty()) return true;
    std::vector<Monitor> monitors = monitorList();
    if (chooseMonitor(monitors, options.screen) >= 0) return true;
    std::fprintf(stderr, i18nText("%s: no screen '%s'; the screens are:\n"), program.c_str(),
                 options.screen.c_str());
    for (int i = 0; i < int(monitors.size()); ++i)
        std::fprintf(stderr, "  %s\n", monitorLine(i, monitors[i]).c_str());
    return false;
}

// The console needs a monitor of its own: one that exists and is not the show's.
bool consoleKnown(const std::string& program) {
    if (options.console.empty()) return true;
    std::vector<Monitor> monitors = monitorList();
    int console = chooseMonitor(monitors, options.console);
    if (console >= 0 && console == chooseMonitor(monitors, options.screen)) {
        std::fprintf(stderr,
                     i18nText("%s: the console needs another screen than the show's ('%s')\n"),
                     program.c_str(), options.console.c_str());
        return false;
    }
    if (console >= 0) return true;
    std::fprintf(stderr, i18nText("%s: no screen '%s' for the console; the screens are:\n"),
                 program.c_str(), options.console.c_str());
    for (int i = 0; i < int(monitors.size()); ++i)
        std::fprintf(stderr, "  %s\n", monitorLine(i, monitors[i]).c_str());
    return false;
}

// Without DISPLAY every window would fail with a message about the graphics
// driver; a service started before the session gave it DISPLAY is told so.
bool xDisplayGiven() {
    std::string display;
    if (processEnvironment("DISPLAY", display) && !display.empty()) return true;
    std::fprintf(stderr, i18nText("no X display: set DISPLAY, see %s(1)\n"),
                 kBuild == Build::kiosk ? "velandor-kiosk" : "velandor-presenter");
    return false;
}

bool enterTalkFolder(const std::string& program) {
    if (options.talkDir.empty() || fileSetWorkingDir(options.talkDir)) return true;
    std::fprintf(stderr, i18nText("%s: cannot enter the talk folder '%s'\n"), program.c_str(),
                 options.talkDir.c_str());
    return false;
}

// The talk folder as the user named it; "." for the working directory.
std::string talkFolderShown() {
    std::string dir = options.talkDir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir.empty() ? "." : dir;
}

// The talk file as the user should find it: in the talk folder they named.
std::string talkFileShown() {
    return options.talkDir.empty() ? talkFileName : talkFolderShown() + "/" + talkFileName;
}

// talk.toml, when the folder has one, before any window opens: a bad file, or
// one whose frames the main movie does not reach, is named and not shown.
// Unattended, the low-quality movie is chosen now: it is looked at now, as the
// launcher looks at it when its box is ticked.
bool readTalk(const std::string& program, std::string& fault) {
    if (readTalkFile(talkFileShown(), talk, fault) && !talk.source.empty())
        fault = talkFitToMovie(talk, talk.movie);
    bool lowChosen = options.unattended && options.lowQuality && !talk.movieLow.empty();
    if (fault.empty() && !talk.source.empty() && lowChosen)
        fault = talkMovieFault(talk, talk.movieLow);
    if (fault.empty()) return true;
    std::fprintf(stderr, "%s: %s\n", program.c_str(), fault.c_str());
    return false;
}

// Command line first, for --help and --version; then show.conf under it.
bool readSettings(int argc, char* argv[], const std::string& program, int& exitCode) {
    std::vector<Setting> commandLine, conf;
    std::string error;
    ShowOptions merged;
    bool ok = parseCommandLine(argc, argv, commandLine, error) &&
              applySettings(commandLine, merged, error);
    if (ok && (merged.help || merged.version)) {
        options = merged;
        return true;
    }
    ok = ok && readShowConf(conf, error);
    merged = ShowOptions{};
    ok = ok && applySettings(conf, merged, error) && applySettings(commandLine, merged, error);
    if (!ok) exitCode = usageFailure(program, error);
    conf.insert(conf.end(), commandLine.begin(), commandLine.end());
    applyDefaults(conf, merged);
    options = merged;
    return ok;
}

// --verbose or VELANDOR_DEBUG (any value but "" and "0") lets the libraries'
// messages through; before any of them starts.
void setLibraryChatter() {
    std::string debug;
    bool asked = processEnvironment("VELANDOR_DEBUG", debug) && !debug.empty() && debug != "0";
    libraryChatterShow(options.verbose || asked);
}
} // namespace

int runProgram(int argc, char* argv[]) {
    processSetUpMemory();
    // The catalogs beside the program's data: the build tree's or /usr/share/locale.
    i18nStart(fileProgramDataDir() + "/../locale");
    std::string program = programName(argc, argv);
    int exitCode = exitDone;
    if (!readSettings(argc, argv, program, exitCode)) return exitCode;
    setLibraryChatter();
    if (options.help) {
        std::printf("%s", usageText(program).c_str());
        return exitDone;
    }
    if (options.version) {
        std::printf("%s %s\n", program.c_str(), showVersion);
        return exitDone;
    }
    if (options.printTalk) {
        std::printf("%s", talkToml(builtInTalk()).c_str());
        return exitDone;
    }
    // Before the talk folder is entered: the movie is named as the user sees it.
    if (!options.suggestHolds.empty()) return runSuggestHolds(program, options.suggestHolds);
    if (options.mark && !options.markMovie.empty()) return runMarkMode(program, options.markMovie);
    // Nobody at the screen could choose: unattended, the talk of the settings plays.
    if (options.chooseTalk && !options.unattended && !chooseTalkFolder(program)) return exitDone;
    if (!enterTalkFolder(program)) return exitUsage;
    if (options.mark) return runMarkMode(program, "");
    if (options.rehearsals) return runRehearsals(program, talkFileShown());
    if (options.listScreens) return listScreens();
    if (options.listAudioDevices) return listAudioDevices();
    std::string talkFault;
    if (options.check) {
        readTalkFile(talkFileShown(), talk, talkFault);
        talkUseOwnEffects(talk);
        return runPreflight(talkFault, talkFolderShown());
    }
    if (!readTalk(program, talkFault)) return exitUsage;
    talkUseOwnEffects(talk);
    if (!xDisplayGiven()) return exitFailure;
    if (!screenKnown(program) || !consoleKnown(program) || !audioDeviceKnown(program))
        return exitUsage;
    runShow();
}
