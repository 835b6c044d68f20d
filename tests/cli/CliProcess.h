// ostrevan-cli as a child process: its arguments, environment additions, standard output and
// error (into files, so a full pipe never stalls it), a signal for Ctrl-C and its exit code.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ostrevan::testsupport {

struct CliRun {
    int ExitCode = -1; // -1 when it did not end on its own in time
    std::string Out;
    std::string Err;
};

// How the child's standard descriptors are set up, where a test needs other than files.
struct ChildStreams {
    int Input = -1;          // a descriptor of the test's as standard input (else /dev/null)
    int Output = -1;         // a descriptor of the test's as standard output (a pipe, a socket)
    std::string OutputPath;  // or a path opened for writing as standard output ("/dev/full")
    std::vector<int> Closed; // of 0, 1 and 2: the ones the child starts without
};

class CliProcess {
public:
    // Starts `program` with `args`; `environment` is added to the test's own.
    CliProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& environment, const std::string& workDir,
               const ChildStreams& streams = {});
    ~CliProcess(); // kills a child that is still running
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int signal) const;
    pid_t Pid() const { return pid_; }
    // Where the child's descriptor leads ("/dev/null", "/dev/pts/3"); empty while it has none.
    std::string DescriptorTarget(int fd) const;
    // What it printed so far.
    std::string Out() const;
    // Waits for the end; a child still running after `timeout` is killed (ExitCode -1).
    CliRun Wait(std::chrono::milliseconds timeout = std::chrono::seconds(120));

private:
    pid_t pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

// Starts it and waits for it.
CliRun RunCli(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& environment, const std::string& workDir);

} // namespace ostrevan::testsupport
