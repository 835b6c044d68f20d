// The emulator program as a child process, for tests, benchmarks and scripts written in C++:
// starts it with its output into a file, reads the endpoints it announces, and stops it with
// a signal the way an operator's Ctrl-C would. Its standard input is a connection of the
// caller's, through which it can be given the lines an operator would type.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ostrevan::sim::emulator {

class EmulatorProcess {
public:
    // Starts `program` with `args`; its output (plain lines) goes to a file in `workDir`.
    // Returns null (and says why in `error`) unless the program announced READY in time.
    static std::unique_ptr<EmulatorProcess> Start(const std::string& program,
                                                  const std::vector<std::string>& args,
                                                  const std::string& workDir, std::string& error);
    ~EmulatorProcess(); // kills a child that is still running
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    const std::string& PtyPath() const { return ptyPath_; }
    std::uint16_t UdpPort() const { return udpPort_; }
    pid_t Pid() const { return pid_; }

    // Everything the program printed so far.
    std::string Output() const;
    // Waits until a printed line contains `fragment`; returns that line, or "" on time-out.
    std::string WaitForLine(const std::string& fragment,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Writes `line` and a newline to the program's standard input; false when it cannot be
    // written (the program has ended).
    bool SendLine(const std::string& line);

    // True once the child has ended, whatever the reason.
    bool HasEnded() const;

    // Sends `signal` and waits for the end; true when the program ended on its own with exit
    // code 0 after printing STOP. A program still running a few seconds later is killed, and
    // the result is false.
    bool Stop(int signal);

private:
    EmulatorProcess(pid_t pid, std::string outputPath, int input);
    void CloseInput();

    pid_t pid_;
    int input_; // the caller's end of the program's standard input
    std::string outputPath_;
    std::string ptyPath_;
    std::uint16_t udpPort_ = 0;
};

} // namespace ostrevan::sim::emulator
