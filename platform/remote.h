#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The room's remote controls: a phone's browser (this header) and a venue's
// control desk (osc.h). Each listens on a thread of its own; what arrives is
// queued as commands the main thread takes, and the main thread publishes the
// show's state as a snapshot. Neither thread touches a show record.

enum class RemoteKind : int32_t {
    next,
    back,
    hold,
    black,
    quiet,
    normal,
    pause
}; // pause: the talk clock

struct RemoteCommand {
    RemoteKind kind = RemoteKind::next;
    int32_t hold = 0; // RemoteKind::hold only: the hold asked for, 0 to 100
};

// What the remotes are told, taken at the end of a tick. A hold of -1 is none.
struct RemoteStatus {
    int32_t hold = -1;
    std::string label;
    int32_t nextHold = -1;
    std::string nextLabel;
    int32_t elapsedSeconds = 0;       // since the talk's movie started; 0 before
    int32_t black = 0;                // 1: the display shows black
    int32_t picture = -1;             // the hold whose still the page shows as the next; -1: none
    std::string notes{};              // the current hold's notes, UTF-8
    int32_t hasRemaining = 0;         // 1: the talk has a slot, remainingSeconds counts it down
    int32_t remainingSeconds = 0;     // to the slot's end, rounded up; negative over time
    int32_t hasBehind = 0;            // 1: the talk has a plan, behindSeconds is set
    int32_t behindSeconds = 0;        // behind the plan at the current hold; negative ahead
    int32_t clockPaused = 0;          // 1: the talk's clock is paused
    int32_t keysSwapped = 0;          // 1: the show's key profile swaps Page Up and Page Down
    std::vector<std::string> holds{}; // every hold's label, by index: the page's list
    bool operator==(const RemoteStatus&) const = default;
};

constexpr int remotePinDigits = 10; // a PIN's length: a guess has 1 chance in 10^10

// The phone's page. Main thread only, apart from the listener's own thread.
struct RemoteListen {
    int port = 0;         // TCP port
    std::string bind;     // addresses to listen on, comma-separated; "": every address
    std::string certFile; // with keyFile: HTTPS; both "": plain HTTP
    std::string keyFile;
    std::string pin;        // the user's own PIN (ten digits); "": one is made for this run
    bool pinToFile = false; // the PIN is kept in remotePinFileName under $XDG_RUNTIME_DIR
};
constexpr const char* remotePinFileName = "velandor-remote-pin"; // mode 0600, rewritten on a change
struct RemoteAccess {
    std::string pin; // ten digits, the user's or made afresh; show it to the speaker only
    std::vector<std::string> urls; // where a phone finds the page
    std::string pinFile;           // where the PIN is kept; "": nowhere
};
// false: nothing listens (the reason is one line on standard error)
bool remoteStart(const RemoteListen& listen, RemoteAccess& access);
// Main thread, once a tick: a listener that has not served for some seconds
// is stopped and started afresh (one line on standard error says so).
void remoteWatch();
// How often the pairing changed since the start: its PIN was replaced after
// too many wrong ones, or the bound of paired devices was reached. Any thread.
int32_t remotePairingChanges();
// The pairing as it is now: the PIN, and full when no more devices are taken.
void remotePairingNow(std::string& pin, bool& full);
bool remoteTake(RemoteCommand& command);        // the oldest command not yet taken; false: none
void remotePublish(const RemoteStatus& status); // sent to every paired page at once
// The pictures a paired page or script may fetch: the next hold's, which the
// page shows (GET /api/picture/next), and the current hold's, what the room
// sees (GET /api/picture/current). Each is the still of that hold (stills.h),
// ready; its pixels are copied here and encoded by the listener when asked
// for, served until the next call for the same picture; -1: none. Publish the
// next one before the state naming it.
enum class RemotePicture : int32_t { next, current };
void remotePublishPicture(RemotePicture which, int32_t hold);
