#include "emulator/PtyEndpoint.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace ostrevan::sim::emulator {
namespace {

bool MakeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

PtyEndpoint::PtyEndpoint() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        error_ = SystemError("posix_openpt");
        return;
    }
    std::array<char, 128> name{};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name.data(), name.size()) != 0) {
        error_ = SystemError("pty slave");
        return;
    }
    slavePath_ = name.data();
    // The emulator keeps the slave open for its whole life. Its termios is where a client's
    // rate and parity become visible: a client's tcsetattr changes the slave's settings, and
    // tcgetattr on our own slave descriptor reads them back (Linux also answers tcgetattr on
    // the master with the slave's settings, but the slave is the documented place). Holding
    // it open also keeps the pty alive between clients, so the master never reports a
    // hang-up when one closes the port. The emulator never reads from this descriptor: the
    // bytes queued on the slave are the client's input.
    slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error_ = SystemError("open pty slave");
        return;
    }
    if (!MakeRaw(master_) || !MakeRaw(slave_)) {
        error_ = SystemError("raw pty");
        return;
    }
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error_ = SystemError("non-blocking pty");
    }
}

PtyEndpoint::~PtyEndpoint() {
    HangUp();
}

void PtyEndpoint::HangUp() {
    if (!linkPath_.empty()) {
        unlink(linkPath_.c_str());
        linkPath_.clear();
    }
    if (slave_ >= 0) {
        close(slave_);
        slave_ = -1;
    }
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}

// The Linux pty driver keeps the speed a client sets but clears PARENB (and forces CS8) on
// every tcsetattr, while PARODD and the input flags survive. So parity is read from what is
// left: PARODD means odd; INPCK (input parity checking, which a client that wants parity sets
// beside PARENB) means even; IGNPAR alone marks a line without parity. A client that sets
// none of them may have asked for even parity or for none: that stays open.
std::optional<ClientLine> PtyEndpoint::ClientLineSettings() const {
    return ReadPtyLine(slave_);
}

std::size_t PtyEndpoint::Read(std::span<std::uint8_t> into) {
    const ssize_t got = read(master_, into.data(), into.size());
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool PtyEndpoint::Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool PtyEndpoint::CreateLink(const std::string& linkPath) {
    struct stat existing {};
    if (lstat(linkPath.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            errno = EEXIST;
            error_ = SystemError(("pty link " + linkPath).c_str());
            return false;
        }
        unlink(linkPath.c_str());
    }
    if (symlink(slavePath_.c_str(), linkPath.c_str()) != 0) {
        error_ = SystemError(("pty link " + linkPath).c_str());
        return false;
    }
    linkPath_ = linkPath;
    return true;
}

} // namespace ostrevan::sim::emulator
