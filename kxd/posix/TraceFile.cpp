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
    platform::OwnedHandle opened(::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (!opened.Valid()) {
        return std::nullopt;
    }
    const int fd = opened.Get();
    TraceFile file(std::move(opened));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return file;
}

void TraceFile::Append(std::string_view line) {
    (void)!::write(file_.Get(), line.data(), line.size());
}

} // namespace ostrevan::kxd
