#pragma once
#include <string>
#include <vector>

#include "platform/movie.h"

// The program's settings: the command line over $XDG_CONFIG_HOME/velandor/show.conf.
// One plain record, written once by the program front before the show starts
// and read by the show; defaults give the show as it always was.

enum class KeyProfile { standard, remote }; // remote: Page Up and Page Down swapped

struct ShowOptions {
    std::string talkDir;     // the talk's media folder; "": the working directory
    std::string screen;      // monitor name or index; "": the primary one, else the first
    std::string audioDevice; // sound device for music, effects and movie sound; "": default
    std::string console;     // monitor name or index of the presenter console; "": none
    KeyProfile keys = KeyProfile::standard;
    bool help = false;
    bool version = false;
    bool listScreens = false;
    bool listAudioDevices = false;
    bool check = false;       // pre-flight check of the talk's media; no window
    bool printTalk = false;   // the built-in talk as talk.toml on standard output
    bool rehearsals = false;  // the talk's last rehearsals side by side on standard output
    std::string suggestHolds; // a movie: a talk.toml holding on its stills; "": none
    bool mark = false;        // mark holds while watching the talk's movie, or markMovie
    std::string markMovie;    // --mark MOVIE: a movie, its talk.toml beside it; "": the talk's
    bool chooseTalk = false;  // the talk folder chosen in a folder chooser first
    // Nobody at the screen: no launcher, no message box, no feedback window;
    // every reason is one line on standard error.
    bool unattended = false;
    bool lowQuality = false; // the low-quality movie, as the launcher's box would choose
    int tickRate = 0;        // main-loop ticks a second at most; 0: unpaced
    bool verbose = false;    // the libraries' own messages on standard error too
    int durationSeconds = 0; // the talk's slot, over the talk file's duration; 0: the file's
    MovieOutput videoOutput = MovieOutput::automatic; // how movies are drawn
    // The room's remote controls, each off while its port is 0.
    int remotePort = 0;     // the phone's page (TCP)
    std::string remoteBind; // its addresses, comma-separated; "": every address
    std::string remoteCert; // with remoteKey: HTTPS; PEM files
    std::string remoteKey;
    std::string remotePin;   // show.conf only: the user's own PIN; "": one made for each run
    int oscPort = 0;         // a control desk's OSC (UDP)
    std::string oscBind;     // "": 127.0.0.1
    std::string oscFeedback; // HOST:PORT for the answers; "": the last sender
};

constexpr int defaultRemotePort = 8780; // --remote without a port

extern ShowOptions options;

// Every option, in the order the usage lists them. A new option is one row
// of the table in options.cpp and, when it carries a value, one case in
// applySetting.
enum class OptionId {
    help,
    version,
    talk,
    screen,
    console,
    audioDevice,
    keys,
    listScreens,
    listAudioDevices,
    check,
    printTalk,
    rehearsals,
    suggestHolds,
    mark,
    chooseTalk,
    unattended,
    lowQuality,
    tickRate,
    duration,
    videoOutput,
    remote,
    remoteBind,
    remoteCert,
    remoteKey,
    remotePin,
    osc,
    oscBind,
    oscFeedback,
    verbose
};

struct Setting { // one option as given, from the command line or show.conf
    OptionId id;
    std::string value; // "" for an option without a value
};

// getopt_long conventions; false with `error` set for an unknown option, a
// missing value or a stray argument.
bool parseCommandLine(int argc, char* const argv[], std::vector<Setting>& given,
                      std::string& error);
// show.conf's text: TOML, the keys of the option table's show.conf column, texts
// in quotes, flags true or false, the tick rate a whole number. False with
// `error` naming the first bad line's number (settings_file.h).
bool parseShowConf(const std::string& text, std::vector<Setting>& given, std::string& error);
// Applied in order, so a later setting of the same key wins. False with
// `error` set for a bad value (the record keeps what was applied before it).
bool applySettings(const std::vector<Setting>& given, ShowOptions& into, std::string& error);

// What the options given leave to the show: unattended, the loop is paced at
// unattendedTickRate unless a tick rate was given.
constexpr int unattendedTickRate = 1000;
void applyDefaults(const std::vector<Setting>& given, ShowOptions& into);

std::string usageText(const std::string& program);
std::string showConfPath(); // "" when neither $XDG_CONFIG_HOME nor $HOME is set
