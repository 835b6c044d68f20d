/*
 * Runs the emulator program as a child process. Its standard input is a socket the caller writes
 * lines into, and its standard output is a file that is read back whole on every look. Start
 * spawns the child, waits for READY and takes the pty path and UDP port from the printed lines.
 * WaitForLine and HasEnded poll without reaping the child, so only Stop or the destructor collects
 * it. Once Stop has run, pid_ is 0 and input_ is closed, so the destructor has nothing left to
 * kill.
 */
#include "emulator/EmulatorProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The caller's environment, handed unchanged to posix_spawn.
extern char** environ;

namespace ostrevan::sim::emulator {
namespace {

// Shared by WaitForLine and Stop as the pause between two looks at the file or the child.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
// How long a stopped program may take to end on the signal before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(5);

// Treats the line as a match only when it begins with the keyword, because rfind at position 0
// tests for a prefix. For example "PTY /dev/pts/3" with "PTY " gives "/dev/pts/3". A line without
// the prefix gives "", which callers read as no match.
std::string ValueAfter(const std::string& line, const std::string& keyword) {
    return line.rfind(keyword, 0) == 0 ? line.substr(keyword.size()) : std::string();
}

} // namespace

// ptyPath_ and udpPort_ stay empty and 0 here; Start fills them in after READY.
EmulatorProcess::EmulatorProcess(pid_t pid, std::string outputPath, int input)
    : pid_(pid), input_(input), outputPath_(std::move(outputPath)) {}

std::unique_ptr<EmulatorProcess> EmulatorProcess::Start(const std::string& program,
                                                        const std::vector<std::string>& args,
                                                        const std::string& workDir,
                                                        std::string& error) {
    // A fixed name in workDir, truncated on each start, so two processes started in one folder
    // write to the same file.
    const std::string outputPath = workDir + "/emulator-output.txt";
    // Its output goes to a file, not a terminal, so it prints plain lines on its own.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers point into the strings of `all`, which must stay alive until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (auto& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // Standard input through a socket pair rather than a pipe: writing to it after the
    // program has ended then fails instead of raising SIGPIPE in the caller.
    int input[2] = {-1, -1};
    // input[1] becomes the child's standard input and input[0] stays with the caller. The
    // duplicate made by adddup2 loses the close-on-exec flag, so only standard input survives exec
    // in the child.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
        error = "cannot connect the standard input of " + program;
        return nullptr;
    }
    // Output into a file, not a pipe: a pipe that nobody drains would stall the emulator.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; any nonzero value means no
    // child was started.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's end at once, so only the child holds it; once the child ends,
    // sends on input[0] fail.
    close(input[1]);
    if (spawned != 0) {
        close(input[0]);
        error = "cannot start " + program;
        return nullptr;
    }
    // On a missing READY, returning drops `process`, and its destructor kills and reaps the child.
    std::unique_ptr<EmulatorProcess> process(new EmulatorProcess(pid, outputPath, input[0]));
    if (process->WaitForLine("READY").empty()) {
        error = "no READY from the emulator; it printed:\n" + process->Output();
        return nullptr;
    }
    // Scans everything printed so far, which can include lines after READY. A later PTY or UDP
    // line overrides an earlier one.
    std::istringstream lines(process->Output());
    for (std::string line; std::getline(lines, line);) {
        if (const auto pty = ValueAfter(line, "PTY "); !pty.empty()) {
            process->ptyPath_ = pty;
        }
        if (const auto udp = ValueAfter(line, "UDP 127.0.0.1:"); !udp.empty()) {
            process->udpPort_ = static_cast<std::uint16_t>(std::stoul(udp));
        }
    }
    return process;
}

// Closes the input first; pid_ is 0 after Stop, so a stopped child is not signalled twice.
EmulatorProcess::~EmulatorProcess() {
    CloseInput();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void EmulatorProcess::CloseInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

// Loops because a stream send can take only part of the text. Returns false at once when the input
// is already closed, for example after Stop.
bool EmulatorProcess::SendLine(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (input_ >= 0 && sent < text.size()) {
        const ssize_t n = send(input_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return input_ >= 0;
}

// Reopens and rereads the file from the start on each call, so the cost grows with the output.
std::string EmulatorProcess::Output() const {
    std::ifstream file(outputPath_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Returns the first line containing the fragment, not the latest. HasEnded is read before the
// output so that lines printed just before the end are still scanned once more before giving up.
std::string EmulatorProcess::WaitForLine(const std::string& fragment,
                                         std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const bool ended = HasEnded();
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            if (line.find(fragment) != std::string::npos) {
                return line;
            }
        }
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// With WNOHANG, waitid also returns 0 for a child still running but leaves si_pid at 0, which is
// why si_pid is compared as well.
bool EmulatorProcess::HasEnded() const {
    if (pid_ <= 0) {
        return true;
    }
    // WNOWAIT leaves the child to be reaped by Stop or the destructor.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
}

// Fails at once when there is no child or the signal cannot be sent. An EINTR from waitpid counts
// as still running and keeps the loop polling until kStopGrace.
bool EmulatorProcess::Stop(int signal) {
    if (pid_ <= 0 || kill(pid_, signal) != 0) {
        return false;
    }
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (std::chrono::steady_clock::now() < deadline) {
        ended = waitpid(pid_, &status, WNOHANG);
        if (ended < 0 && errno == EINTR) {
            ended = 0;
        }
        if (ended != 0) {
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (ended == 0) {
        // Still running: no caller may wait on it for ever.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // Cleared so that HasEnded, Stop and the destructor never act on a pid that is reaped and may
    // be reused.
    pid_ = 0;
    CloseInput();
    // A kill, another signal or a nonzero exit gives false. So does output that lacks STOP as a
    // whole line after an earlier line.
    return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           Output().find("\nSTOP\n") != std::string::npos;
}

} // namespace ostrevan::sim::emulator
