// Ctrl-C and SIGTERM as a descriptor the poll loop waits on, so that the emulator ends between
// two exchanges and cleans up (the pty link) instead of dying in the middle of one.
#pragma once

namespace ostrevan::sim::emulator {

class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Consumes a pending signal; true when one asked the emulator to stop.
    bool StopRequested();

private:
    int fd_ = -1;
};

} // namespace ostrevan::sim::emulator
