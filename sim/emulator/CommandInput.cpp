#include "emulator/CommandInput.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace ostrevan::sim::emulator {

CommandInput::CommandInput(int fd) : fd_(fd), terminal_(isatty(fd) != 0) {
    if (terminal_) {
        // Should the job go to the background between the check and the read, the read
        // fails with EIO instead of stopping the emulator.
        std::signal(SIGTTIN, SIG_IGN);
    }
}

int CommandInput::PollFd() const {
    if (ended_) {
        return -1;
    }
    if (terminal_ && tcgetpgrp(fd_) != getpgrp()) {
        return -1;
    }
    return fd_;
}

std::vector<std::string> CommandInput::ReadLines() {
    std::vector<std::string> lines;
    std::array<char, 512> buffer{};
    // One read only: poll said it will not block, and the descriptor is left blocking, as
    // a terminal shared with the shell must be.
    const ssize_t got = read(fd_, buffer.data(), buffer.size());
    if (got < 0) {
        if (errno != EINTR && errno != EAGAIN && errno != EIO) {
            ended_ = true;
        }
        return lines;
    }
    if (got == 0 && !terminal_) {
        ended_ = true;
    }
    // Each byte is looked at once: the new bytes are searched, and what the lines took is
    // removed in one go.
    std::size_t searched = pending_.size();
    pending_.append(buffer.data(), static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (auto end = pending_.find('\n', searched); end != std::string::npos;
         end = pending_.find('\n', start)) {
        if (!overlong_) {
            lines.push_back(pending_.substr(start, end - start));
        }
        overlong_ = false;
        start = end + 1;
    }
    pending_.erase(0, start);
    // No command is anywhere near this long: the rest of such a line is dropped unread.
    if (pending_.size() > kLongestLine) {
        overlong_ = true;
        pending_.clear();
    }
    if (ended_ && !pending_.empty() && !overlong_) {
        lines.push_back(std::move(pending_));
    }
    if (ended_) {
        pending_.clear();
    }
    return lines;
}

} // namespace ostrevan::sim::emulator
