#include "kxd/TraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ostrevan::kxd {

std::optional<TraceFile> TraceFile::OpenForAppend(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // O_NONBLOCK: a FIFO without a reader fails at once instead of waiting for one.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        return std::nullopt;
    }
    TraceFile file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return file;
}

TraceFile::~TraceFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

TraceFile::TraceFile(TraceFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TraceFile& TraceFile::operator=(TraceFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void TraceFile::Append(std::string_view line) {
    (void)!::write(fd_, line.data(), line.size());
}

} // namespace ostrevan::kxd
