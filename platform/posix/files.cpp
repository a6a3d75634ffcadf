// Files on POSIX. The temporary movie copy lives in a folder only this user
// can enter, and neither the copy nor the delete follows a link planted at the
// destination: the shared /tmp would otherwise let another user redirect them.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {
constexpr int maxFiles = 8;
int openFiles[maxFiles]; // descriptor + 1; 0: no file of that number
constexpr size_t copyChunk = 1 << 20;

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

bool copyContents(int in, int out) {
    std::vector<char> buffer(copyChunk);
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(out, buffer.data(), size_t(n))) return false;
    }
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

// The source is read as a stream to its end (a pipe works too); only a
// folder is refused.
bool fileCopy(const std::string& from, const std::string& to) {
    int in = open(fileNativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return false;
    }
    int out = openPlainForWriting(fileNativePath(to), O_TRUNC);
    bool copied = out >= 0 && copyContents(in, out);
    if (out >= 0 && close(out) != 0) copied = false;
    close(in);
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

bool fileAppendPrivate(const std::string& path, const std::string& text) {
    std::string native = fileNativePath(path);
    if (!makeFolders(native)) return false;
    struct stat st {};
    if (lstat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    int fd = open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && writeAll(fd, text.data(), text.size());
    if (close(fd) != 0) written = false;
    return written;
}

bool fileSetWorkingDir(const std::string& path) {
    return !path.empty() && chdir(fileNativePath(path).c_str()) == 0;
}
