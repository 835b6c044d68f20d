#include "emulator/SignalWatch.h"

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace ostrevan::sim::emulator {
namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

SignalWatch::SignalWatch() {
    // A reader that went away (stdout into a closed pipe) must not kill the emulator
    // before it removes its link.
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = StopSignals();
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
        return;
    }
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalWatch::~SignalWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool SignalWatch::StopRequested() {
    signalfd_siginfo info{};
    bool stop = false;
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        stop = true;
    }
    return stop;
}

} // namespace ostrevan::sim::emulator
