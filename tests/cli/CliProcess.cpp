/*
 * Runs the tool as a forked child for a test, with its standard output and error sent to files of
 * its own in workDir. The constructor forks, and the child rewires descriptors 0 to 2, drops the
 * rest, adds the environment and execs. Wait polls the child every 5 ms until it exits or its
 * time-out passes, killing it in the latter case, then reads both files. The destructor kills and
 * reaps a child that Wait has not ended.
 */
#include "CliProcess.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ostrevan::testsupport {

namespace {

// The whole file as bytes; a file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

CliProcess::CliProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& environment,
                       const std::string& workDir, const ChildStreams& streams) {
    // One count is shared by every instance, so runs in one folder get cli-1, cli-2 and so on and
    // never share a file.
    static int counter = 0;
    ++counter;
    outPath_ = workDir + "/cli-" + std::to_string(counter) + ".out";
    errPath_ = workDir + "/cli-" + std::to_string(counter) + ".err";
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // Only the child sees 0 here; if fork fails, pid_ stays negative, so Wait returns at once with
    // ExitCode -1 and empty texts.
    pid_ = fork();
    if (pid_ == 0) {
        const std::string outputPath = streams.OutputPath.empty() ? outPath_ : streams.OutputPath;
        // A descriptor given by the test wins, then OutputPath, then the instance's own file;
        // standard error always goes to its file.
        const int out = streams.Output >= 0
                            ? streams.Output
                            : open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = streams.Input >= 0 ? streams.Input : open("/dev/null", O_RDONLY);
        // 126 for a descriptor that could not be opened keeps this apart from 127, a failed exec.
        if (out < 0 || err < 0 || in < 0) {
            _exit(126);
        }
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Nothing else of the test's reaches the child, so that a closed one stays closed.
        for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
            close(fd);
        }
        // This runs after dup2, so a test can start the child with one of 0, 1 or 2 missing.
        for (const int fd : streams.Closed) {
            close(fd);
        }
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (std::string& arg : argvText) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The path is used as given, with no PATH search.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

CliProcess::~CliProcess() {
    // Wait sets pid_ to -1, so a waited child is left alone here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void CliProcess::Signal(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

std::string CliProcess::DescriptorTarget(int fd) const {
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
    // readlink writes no closing NUL, so only length bytes are taken; a descriptor the child lacks
    // gives -1 and so an empty string.
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string CliProcess::Out() const {
    return Slurp(outPath_);
}

CliRun CliProcess::Wait(std::chrono::milliseconds timeout) {
    CliRun run;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (pid_ > 0) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            // A child ended by a signal also reports -1.
            run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Past the deadline the child is killed and reaped; ExitCode stays -1, and what it
            // wrote so far is still read below.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.Out = Slurp(outPath_);
    run.Err = Slurp(errPath_);
    return run;
}

CliRun RunCli(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& environment, const std::string& workDir) {
    CliProcess process(program, args, environment, workDir);
    return process.Wait();
}

} // namespace ostrevan::testsupport
