// Files on POSIX. The temporary movie copy lives in a folder only this user
// can enter, and neither the copy nor the delete follows a link planted at the
// destination: the shared /tmp would otherwise let another user redirect them.
#include "platform/files.h"

#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int maxFiles = 8;
int openFiles[maxFiles];                    // descriptor + 1; 0: no file of that number
constexpr size_t copyChunk = 1 << 20;       // bytes per read when the kernel cannot copy
constexpr size_t kernelCopyStep = 16 << 20; // bytes per kernel copy call: a stop is seen between
thread_local std::string lastProblem;       // why this thread's last append failed

// A folder is usable when it is a real folder (not a link), ours, and closed
// to everybody else. One of our own folders with looser rights is tightened
// when asked; someone else's is never touched.
bool privateFolder(const std::string& dir, bool tighten) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) == 0) return true;
    return tighten && chmod(dir.c_str(), 0700) == 0;
}

bool makePrivateFolder(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return privateFolder(dir, true);
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string envFolder(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? withSlash(value) : "";
}

// In order: a fixed per-user folder under $TMPDIR (else /tmp), so a copy
// left by an earlier run is found and overwritten; when that one was taken by
// someone else, the desktop session's runtime folder, then the same fixed
// folder under /tmp, then a fresh one; and when even that fails a folder that
// cannot exist, so nothing is ever written or deleted anywhere shared.
std::string choosePrivateFolder() {
    std::string suffix = "velandor-" + std::to_string(geteuid());
    std::string tmp = envFolder("TMPDIR");
    if (tmp.empty()) tmp = "/tmp/";
    if (makePrivateFolder(tmp + suffix)) return tmp + suffix + "/";
    std::string runtime = envFolder("XDG_RUNTIME_DIR");
    if (!runtime.empty() && privateFolder(runtime, false) &&
        makePrivateFolder(runtime + "velandor"))
        return runtime + "velandor/";
    if (makePrivateFolder("/tmp/" + suffix)) return "/tmp/" + suffix + "/";
    std::string fresh = "/tmp/velandor-XXXXXX";
    if (mkdtemp(fresh.data())) return fresh + "/";
    return "/dev/null/";
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Opens `path` for writing as a plain file without following a link there;
// whatever else stands at the path (a link, a pipe) is removed first.
int openPlainForWriting(const std::string& path, int extraFlags) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) unlink(path.c_str());
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extraFlags;
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readWriteStep(int in, int out, ssize_t& moved) {
    static thread_local std::vector<char> buffer(copyChunk);
    moved = read(in, buffer.data(), buffer.size());
    return moved >= 0 && (moved == 0 || writeAll(out, buffer.data(), size_t(moved)));
}

enum class CopyWay { copyRange, sendFile, readWrite };

// One step of the copy from the descriptors' own offsets: the kernel's copy
// (which matches cp's speed, and shares blocks where the file system can),
// else sendfile, else read and write. A way the kernel refuses for these two
// files is given up for the next one; bytes already moved stay moved.
bool copyStep(int in, int out, CopyWay& way, ssize_t& moved) {
    if (way == CopyWay::copyRange) {
        moved = copy_file_range(in, nullptr, out, nullptr, kernelCopyStep, 0);
        if (moved > 0 || (moved < 0 && errno == EINTR)) return true;
        if (moved < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL &&
            errno != EOPNOTSUPP)
            return false;
        way = CopyWay::sendFile; // refused, or 0 where some file systems mean "cannot"
    }
    if (way == CopyWay::sendFile) {
        moved = sendfile(out, in, nullptr, kernelCopyStep);
        if (moved >= 0 || errno == EINTR) return true;
        if (errno != EINVAL && errno != ENOSYS) return false;
        way = CopyWay::readWrite;
    }
    return readWriteStep(in, out, moved) || errno == EINTR;
}

// Copies `size` bytes, or more if the file grew; stops (false) at a failure
// or a stop request.
bool copyContents(int in, int out, off_t size) {
    posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    CopyWay way = CopyWay::copyRange;
    off_t copied = 0;
    for (;;) {
        if (processStopRequested()) return false;
        ssize_t moved = 0;
        if (!copyStep(in, out, way, moved)) return false;
        if (moved > 0) copied += moved;
        if (moved == 0 && way != CopyWay::copyRange) return copied >= size;
    }
}

// Only a plain file is copied: a pipe or a device (a link to /dev/zero) could
// feed the copy for ever. The name is looked at first, so a pipe is never
// opened (its open would wait for a writer).
int openPlainSource(const std::string& path, off_t& size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return -1;
    }
    size = st.st_size;
    return in;
}

// Free space as the file system reports it to an unprivileged writer.
bool roomFor(int out, off_t size) {
    struct statvfs fs {};
    if (fstatvfs(out, &fs) != 0) return true; // unknown: the copy itself will tell
    return uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize) >= uint64_t(size);
}

bool failedBecause(const std::string& why) {
    lastProblem = why;
    return false;
}

bool makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}
} // namespace

std::string fileNativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

// Chosen once per run (thread-safe static): the preload thread and the main
// thread must agree on where the copy is.
std::string fileTempDir() {
    static const std::string dir = choosePrivateFolder();
    return dir;
}

// A copy that fails, does not fit or is stopped removes what it wrote at once.
bool fileCopy(const std::string& from, const std::string& to) {
    off_t size = 0;
    int in = openPlainSource(fileNativePath(from), size);
    if (in < 0) return false;
    std::string target = fileNativePath(to);
    int out = processStopRequested() ? -1 : openPlainForWriting(target, O_TRUNC);
    bool copied = out >= 0 && roomFor(out, size) && copyContents(in, out, size);
    if (out >= 0 && close(out) != 0) copied = false;
    close(in);
    if (!copied && out >= 0) unlink(target.c_str());
    return copied;
}

bool fileDelete(const std::string& path) {
    std::string native = fileNativePath(path);
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(native.c_str()) == 0;
}

bool fileOpenRead(int file, const std::string& path) {
    if (file < 0 || file >= maxFiles) return false;
    fileClose(file);
    int fd = open(fileNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    openFiles[file] = fd + 1;
    return true;
}

void fileClose(int file) {
    if (file < 0 || file >= maxFiles || openFiles[file] == 0) return;
    close(openFiles[file] - 1);
    openFiles[file] = 0;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return lstat(fileNativePath(path).c_str(), &st) == 0;
}

FileKind fileKind(const std::string& path) {
    std::string native = fileNativePath(path);
    struct stat st {};
    if (stat(native.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::missing : FileKind::unreadable;
    if (!S_ISREG(st.st_mode)) return FileKind::notPlain;
    int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileKind::unreadable;
    close(fd);
    return FileKind::plain;
}

std::string fileUnreadableCause(const std::string& path) {
    int fd = open(fileNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return "";
    }
    std::string cause = std::strerror(errno);
    if (!cause.empty()) cause[0] = char(std::tolower(static_cast<unsigned char>(cause[0])));
    return cause;
}

std::string fileProgramDataDir() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string dir(exe, size_t(n));
    dir.erase(dir.rfind('/'));
    size_t up = dir.rfind('/');
    return (up == std::string::npos ? "" : dir.substr(0, up)) + "/share/velandor";
}

bool fileReadText(const std::string& path, std::string& text, size_t maxBytes) {
    int fd = open(fileNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= maxBytes;
    text.clear();
    char chunk[4096];
    while (ok) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        ok = got > 0 && text.size() + size_t(got) <= maxBytes;
        if (ok) text.append(chunk, size_t(got));
    }
    close(fd);
    return ok;
}

std::string fileLastProblem() {
    return lastProblem;
}

namespace {
// The whole text after the file's end, or nothing: a write cut short (a full
// disk, a size limit) is cut back to the old end, so the next append does not
// follow a fragment. The room is asked first where the file system tells it.
bool appendAll(int fd, const std::string& text) {
    struct stat st {};
    struct statvfs fs {};
    if (fstat(fd, &st) != 0) return false;
    bool told = fstatvfs(fd, &fs) == 0 && fs.f_blocks > 0; // some file systems tell nothing
    if (told && fs.f_bavail * fs.f_frsize < text.size()) {
        errno = ENOSPC;
        return false;
    }
    if (writeAll(fd, text.data(), text.size())) return true;
    int why = errno == 0 ? ENOSPC : errno; // a write of 0 bytes sets none
    [[maybe_unused]] int cut = ftruncate(fd, st.st_size);
    errno = why;
    return false;
}
} // namespace

// A file or folder of ours found open to others (made by hand, or by an older
// version) is closed to them before anything more is written to it.
bool fileAppendWhole(const std::string& path, const std::string& text) {
    std::string native = fileNativePath(path);
    lastProblem.clear();
    if (!makeFolders(native)) return failedBecause(std::strerror(errno));
    privateFolder(native.substr(0, native.rfind('/')), true);
    struct stat st {};
    if (lstat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return failedBecause("not a plain file");
    int fd = open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return failedBecause(std::strerror(errno));
    errno = 0;
    bool written = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   ((st.st_mode & 077) == 0 || fchmod(fd, 0600) == 0) && appendAll(fd, text);
    if (!written) failedBecause(std::strerror(errno));
    if (close(fd) != 0 && written) return failedBecause(std::strerror(errno));
    return written;
}

namespace {
// The new file's permissions: the old file's, or readable by all as a new
// file the user makes by hand would be.
mode_t replacedMode(const std::string& native) {
    struct stat st {};
    if (stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0644;
}

bool writeAndSync(int fd, const std::string& text, mode_t mode) {
    return fchmod(fd, mode) == 0 && writeAll(fd, text.data(), text.size()) && fsync(fd) == 0;
}
} // namespace

bool fileReplaceText(const std::string& path, const std::string& text) {
    std::string native = fileNativePath(path);
    lastProblem.clear();
    struct stat st {};
    if (lstat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return failedBecause("not a plain file");
    std::string temp = native + ".new-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failedBecause(std::strerror(errno));
    bool written = writeAndSync(fd, text, replacedMode(native));
    if (!written) failedBecause(std::strerror(errno));
    if (close(fd) != 0 && written) written = failedBecause(std::strerror(errno));
    if (written && rename(temp.c_str(), native.c_str()) != 0)
        written = failedBecause(std::strerror(errno));
    if (!written) unlink(temp.c_str());
    return written;
}

bool fileSetWorkingDir(const std::string& path) {
    return !path.empty() && chdir(fileNativePath(path).c_str()) == 0;
}

namespace {
std::string userFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    return std::string(home) + underHome;
}
} // namespace

std::string fileUserConfigDir() {
    return userFolder("XDG_CONFIG_HOME", "/.config");
}

std::string fileUserDataDir() {
    return userFolder("XDG_DATA_HOME", "/.local/share");
}

std::string fileUserStateDir() {
    return userFolder("XDG_STATE_HOME", "/.local/state");
}

bool fileMakeFoldersFor(const std::string& path) {
    return makeFolders(fileNativePath(path));
}

bool fileListFolder(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    std::string native = fileNativePath(path);
    DIR* dir = opendir(native.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        struct stat info {};
        if (entry->d_name[0] == '.' ||
            fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

bool fileReadableByOthers(const std::string& path) {
    struct stat info {};
    if (stat(fileNativePath(path).c_str(), &info) != 0) return false;
    return (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}
