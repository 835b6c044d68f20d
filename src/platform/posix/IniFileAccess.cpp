#include "data/IniFileAccess.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrevan::inifile {
namespace {

constexpr std::string_view kLeftoverInfix = ".ostrevan-save-";
constexpr std::string_view kUniqueSuffix = "XXXXXX"; // what mkstemp fills in

// Opened without blocking on a FIFO or a device; no controlling terminal from a tty.
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // True when there was nothing to close or the close succeeded.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// The whole of an opened file, when it is a regular file within the size bound. The
// descriptor is judged, not the path, so nothing can swap the file after the check.
bool ReadOpenedFile(int fd, std::string& bytes, mode_t* mode = nullptr,
                    std::size_t maxBytes = kMaxIniFileBytes) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::size_t>(status.st_size) > maxBytes) {
        return false;
    }
    if (mode != nullptr) {
        *mode = status.st_mode & 07777;
    }
    try {
        bytes.clear();
        bytes.reserve(static_cast<std::size_t>(status.st_size));
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return n == 0;
            }
            bytes.append(chunk, static_cast<std::size_t>(n));
            if (bytes.size() > maxBytes) {
                return false; // it grew while being read
            }
        }
    } catch (const std::bad_alloc&) {
        return false; // a file that cannot be held in memory is one that cannot be read
    }
}

bool WriteAll(int fd, std::string_view bytes, off_t offset = -1) {
    while (!bytes.empty()) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                     : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        if (offset >= 0) {
            offset += n;
        }
    }
    return true;
}

// A new file gets what the process's umask allows, as an ordinary file creation would.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself durable. The new contents are already in place, so a folder that
// cannot be synchronised is no reason to report the key as unwritten.
void SyncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.Get());
    }
}

// A file reached through a symbolic link is replaced where it really lies, so that the link
// stays and keeps leading to the current settings. A link that leads nowhere is replaced.
std::string ReplacementTarget(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

bool IsLeftoverName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kUniqueSuffix.size() ||
        name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (const char c : name.substr(prefix.size())) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) {
            return false;
        }
    }
    return true;
}

// New files of earlier saves that a kill stopped before their rename. Only our own name
// pattern, only regular files of our own, and only old ones: a young one may belong to a save
// running in another instance at this moment.
void RemoveLeftovers(const std::string& target) {
    const std::string prefix = NameOf(target) + std::string(kLeftoverInfix);
    DIR* folder = ::opendir(FolderOf(target).c_str());
    if (folder == nullptr) {
        return;
    }
    const std::time_t oldest = std::time(nullptr) - kLeftoverAgeSeconds;
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsLeftoverName(entry->d_name, prefix)) {
            continue;
        }
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_mtime <= oldest) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

// The file's own contents rewritten where it lies, for a writable file in a folder that takes
// no new file; refusing would keep the settings from ever being written there (and the
// program from closing without an error). The space is reserved before the first byte
// changes, so a full disk leaves the file whole. What a kill in the middle can leave is said
// in the header: the one case where the file may be neither old nor new.
bool RewriteInPlace(int fd, std::size_t oldSize, std::string_view bytes) {
    if (!bytes.empty()) {
        if (::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size())) != 0) {
            // A reservation cut short by the full disk may have grown the file.
            (void)::ftruncate(fd, static_cast<off_t>(oldSize));
            return false;
        }
    }
    return WriteAll(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           ::fsync(fd) == 0;
}

bool ReplaceWithNewFile(const std::string& target, std::string_view bytes, mode_t mode,
                        int& creationError) {
    std::string temporary = target + std::string(kLeftoverInfix) + std::string(kUniqueSuffix);
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        creationError = errno;
        return false;
    }
    bool ok = WriteAll(fd.Get(), bytes) && ::fchmod(fd.Get(), mode) == 0 && ::fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    RemoveLeftovers(target);
    return true;
}

} // namespace

ReadResult ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
    if (!fd) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    return ReadOpenedFile(fd.Get(), bytes, nullptr, maxBytes) ? ReadResult::Ok : ReadResult::Failed;
}

bool RewriteRegularFile(const std::string& path,
                        const std::function<std::string(std::string_view)>& edit) {
    const std::string target = ReplacementTarget(path);
    // Opened for writing as well: a file that may not be written is not replaced either.
    UniqueFd current(::open(target.c_str(), O_RDWR | kOpenFlags));
    if (!current && errno != ENOENT) {
        return false;
    }
    std::string old;
    mode_t mode = NewFileMode();
    if (current && !ReadOpenedFile(current.Get(), old, &mode)) {
        return false;
    }
    const std::string bytes = edit(old);
    int creationError = 0;
    if (ReplaceWithNewFile(target, bytes, mode, creationError)) {
        return true;
    }
    const bool folderRefusedNewFile = creationError == EACCES || creationError == EPERM;
    return folderRefusedNewFile && current && RewriteInPlace(current.Get(), old.size(), bytes) &&
           current.Close();
}

ReadProblem WhyUnreadable(const std::string& path, std::size_t maxBytes) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
    if (!fd) {
        const int error = errno;
        return {error == EACCES || error == EPERM ? ReadFailure::Denied : ReadFailure::SystemError,
                error};
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        return {ReadFailure::SystemError, errno};
    }
    if (!S_ISREG(status.st_mode)) {
        return {ReadFailure::NotAFile, 0};
    }
    if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > maxBytes) {
        return {ReadFailure::TooLarge, 0};
    }
    return {ReadFailure::SystemError, EIO}; // a read that failed, or a file that changed since
}

bool EntryExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The effective user's rights, as the open and the rename of a save will meet them: a folder
// or file made read-only by its permissions, an ACL, a read-only mount or the immutable flag.
bool FolderTakesNewFile(const std::string& folder) {
    struct stat status {};
    return !folder.empty() && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool MayRewriteInPlace(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace ostrevan::inifile
