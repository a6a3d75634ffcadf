#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Files. Any thread. Paths may use "\" as separator; the facility maps it.
std::string fileNativePath(const std::string& path); // "GFX\ende.ogg" -> "GFX/ende.ogg"
// A folder private to the user (owner-only, checked not to be a link), with a
// trailing separator; the same for the whole run and for later runs.
std::string fileTempDir();
// Copies a plain file only (false for a pipe or a device), and only when the
// destination's file system has room for it. Replaces an existing file; a link
// or other non-file at `to` is replaced, never followed. A copy that fails or
// is stopped by a stop request (process.h) removes what it wrote at once.
bool fileCopy(const std::string& from, const std::string& to);
bool fileDelete(const std::string& path);             // a link itself, never its target
bool fileOpenRead(int file, const std::string& path); // true only when a plain file can be read
void fileClose(int file);
bool fileExists(const std::string& path); // anything at path: a file, a folder, a link
// What is at path, links followed. unreadable: there, but this user may not
// read it (or a folder on the way may not be entered).
enum class FileKind { missing, plain, notPlain, unreadable };
FileKind fileKind(const std::string& path);
// Why a file that is there cannot be read, in a few words ("permission
// denied"); "" when it can be.
std::string fileUnreadableCause(const std::string& path);
// The program's own data (its effect sounds): share/velandor beside the folder
// of the running program, so /usr/bin -> /usr/share/velandor and the build
// tree's apps/ -> its share/velandor. Without a trailing separator.
std::string fileProgramDataDir();
// The whole of a plain file of at most maxBytes. False: missing, not a plain
// file, unreadable or larger.
bool fileReadText(const std::string& path, std::string& text, size_t maxBytes);
bool fileSetWorkingDir(
    const std::string& path); // relative paths resolve from here on; false: cannot enter
// Appends text to a file readable by the owner only, making it and its missing
// folders (owner only) when needed; never through a link at `path`. The file,
// and its own folder, found open to others are first closed to them. Whole or
// not at all: a failed append (a full disk) leaves the file as it was.
bool fileAppendWhole(const std::string& path, const std::string& text);
// Replaces the plain file at path (or makes it) by one holding text, whole or
// not at all: the text is written beside it under another name, then renamed
// over it. An existing file's permissions stay. False with path untouched.
bool fileReplaceText(const std::string& path, const std::string& text);
std::string fileLastProblem(); // why this thread's last failed append or replace failed, in words

// The user's own folders after the desktop's base-directory rule: the folder
// variable ($XDG_CONFIG_HOME, $XDG_DATA_HOME) when it holds an absolute path,
// else ~/.config or ~/.local/share under an absolute $HOME; "" when neither.
// Without a trailing separator.
std::string fileUserConfigDir();
std::string fileUserDataDir();
std::string fileUserStateDir(); // $XDG_STATE_HOME, else ~/.local/state
// Makes the missing folders on the way to the file at path, owner-only; true
// when they are there. The file itself is not made.
bool fileMakeFoldersFor(const std::string& path);
bool fileReadableByOthers(const std::string& path); // group or others may read it; false: none
// The names of the plain files right in the folder at path (no links, no
// folders, nothing hidden), sorted bytewise. False: no folder there to read.
bool fileListFolder(const std::string& path, std::vector<std::string>& names);
