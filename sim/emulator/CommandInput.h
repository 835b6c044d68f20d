// Lines the operator (or a test, through a pipe) types on the emulator's standard input:
// the status register commands of module/StatusCommands.h. Standard input is only read
// while it can give something: a terminal only while the emulator runs in its foreground
// (a background job that read it would be stopped by the terminal), and nothing more after
// the end of input (/dev/null, a closed pipe).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ostrevan::sim::emulator {

class CommandInput {
public:
    static constexpr std::size_t kLongestLine = 4096;

    explicit CommandInput(int fd);

    // The descriptor to wait on for input now, or -1 when there is nothing to wait for.
    int PollFd() const;
    // Reads what is there (call when PollFd is readable) and returns the lines completed by
    // it; the last, unended line comes with the end of input. A line longer than
    // kLongestLine is dropped whole.
    std::vector<std::string> ReadLines();
    // True when what is typed is echoed by a terminal.
    bool IsTerminal() const { return terminal_; }

private:
    int fd_;
    bool terminal_;
    bool ended_ = false;
    std::string pending_;
    bool overlong_ = false; // the line being read has passed kLongestLine
};

} // namespace ostrevan::sim::emulator
