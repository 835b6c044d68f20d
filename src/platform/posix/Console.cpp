#include "platform/Console.h"

#include <csignal>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace ostrevan::platform {

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnStopSignal(int) {
    g_stop = 1;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::ostream& StandardOutput() {
    return std::cout;
}

std::ostream& StandardError() {
    return std::cerr;
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void ReportClosedPipesAsWriteErrors() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool StandardOutputReaderGone() {
    // A pipe whose reading end is closed reports an error, a socket whose peer has closed a
    // hang-up; a terminal, a file or /dev/null report neither.
    pollfd output{STDOUT_FILENO, 0, 0};
    return ::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

void InstallStopHandler() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a wait in a driver ends and the loop looks
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() {
    return g_stop != 0;
}

void SetStopRequest(bool requested) {
    g_stop = requested ? 1 : 0;
}

} // namespace ostrevan::platform
