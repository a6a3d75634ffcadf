#pragma once
#include <cstdint>
#include <string>

// What keeps the phone's listener standing: bounds on connections, errors told
// at most once a second, a heartbeat the main thread watches, and the PIN file.
// The listener's thread only, unless a line says otherwise.

constexpr int remoteConnectionsPerAddress = 16; // open at once from one address (IPv6: a /64)
constexpr int remoteConnectionsInAll = 128;     // open at once from everywhere

struct lws;

// A connection just accepted on socket `fd`: false when its address has as
// many open as it may (the reason is told, at most once a second). With
// remoteConnectionsInAll open, the oldest that has sent no request yet is
// closed for it: a flood of idle connections cannot keep a phone out.
bool guardAdmit(int fd);
// lws made the connection's wsi for the socket admitted last; its request
// came (it is no longer idle); it ends.
void guardOpened(lws* wsi, int fd);
void guardRequested(lws* wsi);
void guardClosed(lws* wsi);
void guardForgetAll(); // a fresh listener: no connection is open

// One line on standard error, "remote control: " before it; the same line
// again within a second is counted and told with the count when the second is out.
void guardTell(const std::string& line);
void guardTellPending(); // the counts of a second that is out
// lws's own log, through guardTell.
void guardLibraryLog(int level, const char* line);

// The listener's heartbeat: it beats at least once a second while it serves.
void guardBeat();
uint64_t guardBeats(); // any thread

// The PIN for a run nobody attends, in a file of mode 0600 (made anew, never
// through a link); false with the reason told.
bool guardWritePinFile(const std::string& path, const std::string& pin);
