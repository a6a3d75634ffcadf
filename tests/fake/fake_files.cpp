#include <algorithm>
#include <map>
#include <set>

#include "platform/files.h"
#include "platform/threads.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
constexpr const char* defaultTempDir = "/tmp/fake/";
std::map<std::string, std::string> files; // native path -> content
std::set<std::string> locked;
std::set<std::string> notPlain; // native paths of pipes, folders and devices
std::map<int, std::string> openFiles;
std::string tempDir = defaultTempDir;
constexpr const char* defaultConfigDir = "/home/fake/.config";
constexpr const char* defaultDataDir = "/home/fake/.local/share";
constexpr const char* stateDir = "/home/fake/.local/state";
constexpr int defaultFileMode = 0600;
std::string configDir = defaultConfigDir;
std::string dataDir = defaultDataDir;
std::map<std::string, int> fileModes; // native path -> permission bits, where set

// running stays true from threadStart until the procedure has returned, and it keeps finishThread
// from running a procedure twice.
struct HeldThread {
    int (*procedure)(int);
    int argument;
    bool running;
};
std::vector<HeldThread> threads; // thread number n is threads[n - 1]
bool holding = false;

using fake::internal::record;
} // namespace

namespace fake {
namespace internal {
void resetFiles() {
    files.clear();
    locked.clear();
    notPlain.clear();
    openFiles.clear();
    tempDir = defaultTempDir;
    configDir = defaultConfigDir;
    dataDir = defaultDataDir;
    fileModes.clear();
    threads.clear();
    holding = false;
}
} // namespace internal

void setUserDirs(const std::string& config, const std::string& data) {
    configDir = config;
    dataDir = data;
}

void setFileMode(const std::string& path, int mode) {
    fileModes[fileNativePath(path)] = mode;
}

void addFile(const std::string& path, const std::string& content) {
    files[fileNativePath(path)] = content;
}
bool fileExistsNow(const std::string& path) {
    return files.count(fileNativePath(path)) > 0;
}
void lockFile(const std::string& path, bool lock) {
    if (lock)
        locked.insert(fileNativePath(path));
    else
        locked.erase(fileNativePath(path));
}
void addNotPlainFile(const std::string& path) {
    notPlain.insert(fileNativePath(path));
}
void setTempDir(const std::string& dir) {
    tempDir = dir;
}

// Affects later starts only: turning holding off does not run the threads already held.
void holdThreads(bool hold) {
    holding = hold;
}

void finishThread(HeldThread& t) {
    if (!t.running) return;
    t.procedure(t.argument);
    t.running = false;
}

// Runs every held procedure that has not yet run, in the order started.
void finishThreads() {
    for (HeldThread& t : threads)
        finishThread(t);
}

int threadsStarted() {
    return int(threads.size());
}
} // namespace fake

std::string fileNativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string fileTempDir() {
    return tempDir;
}

bool fileCopy(const std::string& from, const std::string& to) {
    record("fileCopy " + from + " -> " + to);
    auto source = files.find(fileNativePath(from));
    if (source == files.end() || fake::failures().copies.count(from)) return false;
    // An existing target is overwritten. Inserting a new key leaves source valid, since std::map
    // iterators survive insertion.
    files[fileNativePath(to)] = source->second;
    return true;
}

bool fileDelete(const std::string& path) {
    record("fileDelete " + path);
    // The failure set is matched against the path exactly as the caller spelled it, before any
    // slash conversion.
    if (fake::failures().deletes.count(path)) return false;
    // A lock on the path outlives the file, so a file added there again is still locked.
    return files.erase(fileNativePath(path)) > 0;
}

bool fileOpenRead(int file, const std::string& path) {
    record("fileOpenRead " + std::to_string(file) + " " + path);
    std::string native = fileNativePath(path);
    if (!files.count(native) || locked.count(native)) return false;
    openFiles[file] = native;
    return true;
}

void fileClose(int file) {
    record("fileClose " + std::to_string(file));
    openFiles.erase(file);
}

bool fileExists(const std::string& path) {
    return files.count(fileNativePath(path)) > 0;
}

FileKind fileKind(const std::string& path) {
    std::string native = fileNativePath(path);
    // Asked first, because addNotPlainFile puts no entry in files and such a path would otherwise
    // count as missing.
    if (notPlain.count(native)) return FileKind::notPlain;
    if (!files.count(native)) return FileKind::missing;
    return locked.count(native) ? FileKind::unreadable : FileKind::plain;
}

std::string fileUnreadableCause(const std::string& path) {
    return fileKind(path) == FileKind::unreadable ? "permission denied" : "";
}

std::string fileProgramDataDir() {
    return fake::programDataDir;
}

bool fileReadText(const std::string& path, std::string& text, size_t maxBytes) {
    record("fileReadText " + path);
    auto file = files.find(fileNativePath(path));
    // Content of exactly maxBytes is still accepted. On failure text keeps its old value.
    if (file == files.end() || locked.count(file->first) || file->second.size() > maxBytes)
        return false;
    text = file->second;
    return true;
}

std::string fileUserConfigDir() {
    return configDir;
}

std::string fileUserDataDir() {
    return dataDir;
}

std::string fileUserStateDir() {
    return stateDir;
}

bool fileMakeFoldersFor(const std::string& path) {
    record("fileMakeFoldersFor " + path);
    return true;
}

bool fileReadableByOthers(const std::string& path) {
    std::string native = fileNativePath(path);
    if (!files.count(native)) return false;
    auto mode = fileModes.find(native);
    // 044 covers the read bits of group and others: 0600 gives 0 and so false, while 0640 gives
    // 040 and so true.
    return ((mode == fileModes.end() ? defaultFileMode : mode->second) & 044) != 0;
}

// A folder is there when a file lies under it; the map keeps the names sorted.
bool fileListFolder(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    std::string folder = fileNativePath(path);
    if (folder.empty() || folder.back() != '/') folder += '/';
    bool there = false;
    for (const auto& [name, content] : files) {
        if (name.compare(0, folder.size(), folder) != 0) continue;
        there = true;
        std::string rest = name.substr(folder.size());
        if (!rest.empty() && rest[0] != '.' && rest.find('/') == std::string::npos)
            names.push_back(rest);
    }
    return there;
}

bool fileSetWorkingDir(const std::string& path) {
    record("fileSetWorkingDir " + path);
    return !path.empty();
}

int threadStart(int (*procedure)(int), int argument) {
    record("threadStart " + std::to_string(argument));
    // 0 means failure, which is why thread numbers start at 1.
    if (!procedure) return 0;
    threads.push_back(HeldThread{procedure, argument, true});
    int number = int(threads.size());
    // Without holding, the procedure has already returned by the time the caller gets the thread's
    // number.
    if (!holding) {
        procedure(argument);
        threads.back().running = false;
    }
    return number;
}

bool threadRunning(int thread) {
    if (thread <= 0 || thread > int(threads.size())) return false;
    return threads[thread - 1].running;
}

bool threadWaitEnd(int thread, int timeoutMs) {
    record("threadWaitEnd " + std::to_string(thread) + " " + std::to_string(timeoutMs));
    if (thread <= 0 || thread > int(threads.size())) return true;
    // A held thread runs here, to its end. The timeout is logged but never cuts the run short, so
    // the wait succeeds.
    fake::finishThread(threads[thread - 1]);
    return true;
}
