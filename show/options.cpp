#include "show/options.h"

#include <algorithm>
#include <cstring>

#include "platform/command_line.h"
#include "platform/i18n.h"
#include "platform/remote.h"
#include "show/settings_file.h"
#include "show/user_config.h"
#include "talk/talk_clock.h"

ShowOptions options;

namespace {
constexpr int minTickRate = 0; // 0: unpaced
constexpr int maxTickRate = 10000;

struct OptionRow {
    OptionId id;
    const char* longName;               // --name on the command line
    const char* confKey;                // key in show.conf; null: command line only
    const char* valueName;              // null: the option takes no value
    const char* help;                   // marked, shown through i18nText
    TomlKind confKind = TomlKind::text; // the value's kind in show.conf (TOML)
    bool valueOptional = false;         // the value may be left out (--mark, --mark MOVIE)
};

constexpr OptionRow optionTable[] = {
    {OptionId::help, "help", nullptr, nullptr, i18nMark("print this help and exit")},
    {OptionId::version, "version", nullptr, nullptr, i18nMark("print the version and exit")},
    {OptionId::talk, "talk", "talk", "DIR",
     i18nMark("the talk's media folder (default: the working folder)")},
    {OptionId::screen, "screen", "screen", "NAME|INDEX",
     i18nMark("the monitor to show on (default: the primary one, else the first)")},
    {OptionId::console, "console", "console", "NAME|INDEX",
     i18nMark("a presenter console on this monitor (not the show's)")},
    {OptionId::audioDevice, "audio-device", "audioDevice", "NAME",
     i18nMark("the sound device for music, effects and movie sound")},
    {OptionId::keys, "keys", "keys", "standard|remote",
     i18nMark("key profile; remote swaps Page Up and Page Down")},
    {OptionId::unattended, "unattended", "unattended", nullptr,
     i18nMark("nobody at the screen: no launcher, no dialogs; reasons on standard error"),
     TomlKind::boolean},
    {OptionId::lowQuality, "low-quality", "lowQuality", nullptr,
     i18nMark("play the talk's low-quality movie (800x600)"), TomlKind::boolean},
    {OptionId::tickRate, "tick-rate", "tickRate", "HZ",
     i18nMark("main-loop ticks a second at most, 0 (unpaced) to 10000; default 0, 1000 with "
              "--unattended"),
     TomlKind::integer},
    {OptionId::duration, "duration", nullptr, "TIME",
     i18nMark(
         "the talk's slot for the speaker's countdown, like 20m, 1h30m or 20:00 (over the talk "
         "file's duration)")},
    {OptionId::videoOutput, "video-output", "videoOutput", "auto|gpu|cpu",
     i18nMark(
         "how movies are drawn: gpu (hardware decoding where safe), cpu, or auto: the GPU where "
         "the display has one; default auto")},
    {OptionId::remote, "remote", "remote", "PORT",
     i18nMark("a phone's remote control, paired by a PIN, on this TCP port (default 8780)"),
     TomlKind::integer, true},
    {OptionId::remoteBind, "remote-bind", "remoteBind", "ADDRESSES",
     i18nMark("the remote control's addresses, comma-separated (default: every address)")},
    {OptionId::remoteCert, "remote-cert", "remoteCert", "FILE",
     i18nMark("with --remote-key: HTTPS with this certificate (PEM)")},
    {OptionId::remoteKey, "remote-key", "remoteKey", "FILE",
     i18nMark("the certificate's key (PEM)")},
    {OptionId::osc, "osc", "osc", "PORT",
     i18nMark("a control desk's OSC commands on this UDP port"), TomlKind::integer},
    {OptionId::oscBind, "osc-bind", "oscBind", "ADDRESS",
     i18nMark("the address OSC listens on (default 127.0.0.1)")},
    {OptionId::oscFeedback, "osc-feedback", "oscFeedback", "HOST:PORT",
     i18nMark("where OSC answers go (default: the last sender)")},
    {OptionId::verbose, "verbose", nullptr, nullptr,
     i18nMark("let the libraries' own messages through to standard error, for a bug report (also "
              "VELANDOR_DEBUG=1)")},
    {OptionId::listScreens, "list-screens", nullptr, nullptr,
     i18nMark("print the monitors and exit")},
    {OptionId::listAudioDevices, "list-audio-devices", nullptr, nullptr,
     i18nMark("print the sound devices and exit")},
    {OptionId::check, "check", nullptr, nullptr,
     i18nMark("check the talk's media files, no window; exit 0 all well, 1 not")},
    {OptionId::printTalk, "print-talk", nullptr, nullptr,
     i18nMark("print the built-in talk as a talk.toml and exit")},
    {OptionId::rehearsals, "rehearsals", nullptr, nullptr,
     i18nMark("print the talk's last rehearsals side by side, the time at each hold, and exit")},
    {OptionId::suggestHolds, "suggest-holds", nullptr, "MOVIE",
     i18nMark("print a talk.toml holding on every still of MOVIE (1 s or more) and exit")},
    {OptionId::mark, "mark", nullptr, "MOVIE",
     i18nMark("mark holds while watching the talk's movie, or MOVIE (its talk.toml beside it)"),
     TomlKind::text, true},
    {OptionId::chooseTalk, "choose-talk", nullptr, nullptr,
     i18nMark("choose the talk's folder in a folder chooser first, opened at the last one chosen")},
    // Rows of show.conf only, last, so that the command line's table (which
    // leaves them out) keeps every other row's index. A secret is never on a
    // command line, which every user of the machine may read.
    {OptionId::remotePin, nullptr, "remotePin", "DIGITS", i18nMark("the remote control's own PIN")},
};
constexpr int optionCount = int(sizeof optionTable / sizeof optionTable[0]);

const OptionRow* rowOf(OptionId id) {
    for (const OptionRow& row : optionTable)
        if (row.id == id) return &row;
    return nullptr;
}

// The rows that show.conf may set, and its keys, in the same order.
std::vector<const OptionRow*> confRows() {
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : optionTable)
        if (row.confKey) rows.push_back(&row);
    return rows;
}

std::vector<SettingsKey> confKeys() {
    std::vector<SettingsKey> keys;
    for (const OptionRow* row : confRows())
        keys.push_back(SettingsKey{row->confKey, row->confKind});
    return keys;
}

// The command line's table, built from ours; a word's option is the row's index.
std::vector<CommandLineOption> commandLineTable() {
    std::vector<CommandLineOption> table;
    for (const OptionRow& row : optionTable)
        if (row.longName)
            table.push_back(CommandLineOption{row.longName,
                                              row.valueOptional ? OptionValue::optional
                                              : row.valueName   ? OptionValue::required
                                                                : OptionValue::none,
                                              row.id == OptionId::help      ? 'h'
                                              : row.id == OptionId::version ? 'V'
                                                                            : '\0'});
    return table;
}

// HZ: a whole number in the allowed range, digits only.
bool tickRateValue(const std::string& value, int& rate) {
    // Five digits at most keep std::stoi from overflowing, and the digit test keeps it from
    // throwing. "10000" just fits, "99999" is left to the range check, and "-1" already fails on
    // its sign.
    if (value.empty() || value.size() > 5 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int hz = std::stoi(value);
    if (hz < minTickRate || hz > maxTickRate) return false;
    // The caller's rate changes only once the value has passed.
    rate = hz;
    return true;
}

bool videoOutputValue(const std::string& value, MovieOutput& output) {
    if (value != "auto" && value != "gpu" && value != "cpu") return false;
    output = value == "gpu"   ? MovieOutput::gpu
             : value == "cpu" ? MovieOutput::cpu
                              : MovieOutput::automatic;
    return true;
}

// PORT: 1 to 65535, digits only.
bool portValue(const std::string& value, int& port) {
    constexpr int maxPort = 65535;
    if (value.empty() || value.size() > 5 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // "65536" has five digits and gets this far, then fails the range check, as does "0".
    int number = std::stoi(value);
    if (number < 1 || number > maxPort) return false;
    port = number;
    return true;
}

// The value of a row that takes one; false for a bad value.
bool applyValue(OptionId id, const std::string& value, ShowOptions& o) {
    if (value.empty()) return false;
    switch (id) {
    case OptionId::talk:
        o.talkDir = value;
        return true;
    case OptionId::screen:
        o.screen = value;
        return true;
    case OptionId::console:
        o.console = value;
        return true;
    case OptionId::audioDevice:
        o.audioDevice = value;
        return true;
    case OptionId::keys:
        if (value != "standard" && value != "remote") return false;
        o.keys = value == "remote" ? KeyProfile::remote : KeyProfile::standard;
        return true;
    case OptionId::tickRate:
        return tickRateValue(value, o.tickRate);
    case OptionId::videoOutput:
        return videoOutputValue(value, o.videoOutput);
    case OptionId::duration:
        return talkDurationSeconds(value, o.durationSeconds);
    case OptionId::suggestHolds:
        o.suggestHolds = value;
        return true;
    case OptionId::remoteBind:
        o.remoteBind = value;
        return true;
    case OptionId::remoteCert:
        o.remoteCert = value;
        return true;
    case OptionId::remoteKey:
        o.remoteKey = value;
        return true;
    case OptionId::remotePin:
        if (value.size() != size_t(remotePinDigits) ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        o.remotePin = value;
        return true;
    case OptionId::osc:
        return portValue(value, o.oscPort);
    case OptionId::oscBind:
        o.oscBind = value;
        return true;
    case OptionId::oscFeedback:
        o.oscFeedback = value;
        return true;
    default:
        return false;
    }
}

// A flag from the command line carries no value; from show.conf it is
// "true" or "false". False for any other value.
bool applyFlag(OptionId id, const std::string& value, ShowOptions& o) {
    if (!value.empty() && value != "true" && value != "false") return false;
    bool on = value != "false";
    if (id == OptionId::help) o.help = on;
    if (id == OptionId::version) o.version = on;
    if (id == OptionId::listScreens) o.listScreens = on;
    if (id == OptionId::listAudioDevices) o.listAudioDevices = on;
    if (id == OptionId::check) o.check = on;
    if (id == OptionId::printTalk) o.printTalk = on;
    if (id == OptionId::rehearsals) o.rehearsals = on;
    if (id == OptionId::chooseTalk) o.chooseTalk = on;
    if (id == OptionId::unattended) o.unattended = on;
    if (id == OptionId::lowQuality) o.lowQuality = on;
    if (id == OptionId::verbose) o.verbose = on;
    return true;
}

// --mark alone marks the talk's movie; with a value, that movie. --remote
// alone listens on the default port.
bool applyOptional(OptionId id, const std::string& value, ShowOptions& o) {
    // "--remote" gives defaultRemotePort and "--remote 9000" gives 9000, while "--remote 70000" is
    // refused and leaves remotePort as it was.
    if (id == OptionId::remote) {
        if (value.empty()) o.remotePort = defaultRemotePort;
        return value.empty() || portValue(value, o.remotePort);
    }
    if (id != OptionId::mark) return false;
    // The flag is kept apart from the movie, because an empty markMovie alone would not tell
    // "--mark" from no --mark at all.
    o.mark = true;
    o.markMovie = value;
    return true;
}

// One setting into the record; false for a bad value.
bool applyOne(const OptionRow& row, const std::string& value, ShowOptions& o) {
    // This test must come first: applyValue would refuse the empty value that these rows allow.
    if (row.valueOptional) return applyOptional(row.id, value, o);
    return row.valueName ? applyValue(row.id, value, o) : applyFlag(row.id, value, o);
}

std::string quoted(const char* text) {
    return std::string("'") + text + "'";
}
} // namespace

bool parseCommandLine(int argc, char* const argv[], std::vector<Setting>& given,
                      std::string& error) {
    CommandLineScan scan = commandLineScan(argc, argv, commandLineTable());
    for (const CommandLineWord& word : scan.words)
        given.push_back(Setting{optionTable[word.option].id, word.value});
    if (scan.problem == ScanProblem::unknownOrMissingValue)
        error = i18nText("unknown option or missing value: ") + quoted(scan.word.c_str());
    if (scan.problem == ScanProblem::unexpectedArgument)
        error = i18nText("unexpected argument: ") + quoted(scan.word.c_str());
    return scan.problem == ScanProblem::none;
}

bool parseShowConf(const std::string& text, std::vector<Setting>& given, std::string& error) {
    std::vector<const OptionRow*> rows = confRows();
    std::vector<SettingsValue> values;
    if (!readSettingsText(text, confKeys(), values, error)) return false;
    for (const SettingsValue& value : values) {
        const OptionRow& row = *rows[size_t(value.key)];
        ShowOptions probe; // the value is checked here, so the message names its line
        if (!applyOne(row, value.text, probe)) {
            error = i18nText("line ") + std::to_string(value.line) + i18nText(": bad value for ") +
                    row.confKey + ": " + quoted(value.text.c_str());
            return false;
        }
        given.push_back(Setting{row.id, value.text});
    }
    return true;
}

bool applySettings(const std::vector<Setting>& given, ShowOptions& into, std::string& error) {
    for (const Setting& s : given) {
        const OptionRow* row = rowOf(s.id);
        if (!row) continue;
        if (!applyOne(*row, s.value, into)) {
            error = row->longName ? i18nText("bad value for --") + std::string(row->longName)
                                  : i18nText("bad value for ") + std::string(row->confKey);
            error += ": " + quoted(s.value.c_str());
            return false;
        }
    }
    return true;
}

void applyDefaults(const std::vector<Setting>& given, ShowOptions& into) {
    // The list is searched rather than the rate compared, because a given 0 means unpaced and must
    // survive --unattended.
    for (const Setting& s : given)
        if (s.id == OptionId::tickRate) return;
    if (into.unattended) into.tickRate = unattendedTickRate;
}

std::string usageText(const std::string& program) {
    std::string text =
        std::string(i18nText("Usage: ")) + program + i18nText(" [OPTION]...\nOptions:\n");
    for (const OptionRow& row : optionTable) {
        if (!row.longName) continue;
        std::string name = std::string("  --") + row.longName;
        if (row.valueName)
            name += row.valueOptional ? std::string(" [") + row.valueName + "]"
                                      : std::string(" ") + row.valueName;
        name.resize(std::max<size_t>(name.size() + 2, 34), ' ');
        text += name + i18nText(row.help) + "\n";
    }
    std::string keys;
    for (const OptionRow* row : confRows())
        keys += (keys.empty() ? "" : ", ") + std::string(row->confKey);
    text +=
        i18nText("Settings are also read from $XDG_CONFIG_HOME/velandor/show.conf (TOML; keys ") +
        keys + i18nText("); the command line wins.\n");
    return text;
}

std::string showConfPath() {
    return userConfigFile("show.conf");
}
