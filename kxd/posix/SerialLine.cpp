#include "kxd/SerialLine.h"

#include "kxd/posix/LatencyTimer.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ostrevan::kxd {

namespace {

struct SpeedEntry {
    std::uint32_t baud;
    speed_t speed;
};

constexpr std::array<SpeedEntry, 11> kSpeeds{{{300, B300},
                                              {600, B600},
                                              {1200, B1200},
                                              {2400, B2400},
                                              {4800, B4800},
                                              {9600, B9600},
                                              {19200, B19200},
                                              {38400, B38400},
                                              {57600, B57600},
                                              {115200, B115200},
                                              {230400, B230400}}};

int MillisUntil(SteadyTime deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= SteadyTime::duration::zero()) {
        return 0;
    }
    // Rounded up, so that a wait never ends a fraction of a millisecond early: the silence
    // before a request is shorter than two milliseconds at the higher rates.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Linux gives the slave ends of pseudo-terminals these device majors (Unix98 and BSD).
bool IsPseudoTerminal(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    const unsigned kind = major(info.st_rdev);
    return (kind >= 136 && kind <= 143) || kind == 3;
}

// Whether the line took every setting Configure chose. A pseudo-terminal carries no
// parity bit and never keeps PARENB; the far end learns the parity from the flags it does
// keep.
bool Holds(const termios& asked, const termios& held, bool keepsParityBit) {
    tcflag_t control = CSIZE | CSTOPB | PARENB | PARODD | CLOCAL | CREAD | CRTSCTS;
    if (!keepsParityBit) {
        control &= ~static_cast<tcflag_t>(PARENB);
    }
    constexpr tcflag_t input =
        IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON;
    constexpr tcflag_t local = ECHO | ECHONL | ICANON | ISIG | IEXTEN;
    const auto same = [](tcflag_t a, tcflag_t b, tcflag_t mask) {
        return (a & mask) == (b & mask);
    };
    return same(asked.c_cflag, held.c_cflag, control) && same(asked.c_iflag, held.c_iflag, input) &&
           same(asked.c_oflag, held.c_oflag, OPOST) && same(asked.c_lflag, held.c_lflag, local) &&
           ::cfgetispeed(&asked) == ::cfgetispeed(&held) &&
           ::cfgetospeed(&asked) == ::cfgetospeed(&held) && asked.c_cc[VMIN] == held.c_cc[VMIN] &&
           asked.c_cc[VTIME] == held.c_cc[VTIME];
}

LineFault FaultOfOpen(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case EIO: // a serial port name with no port behind it
        return LineFault::Missing;
    case EBUSY: // held in exclusive mode by another program
        return LineFault::Busy;
    case EACCES:
    case EPERM:
        return LineFault::NotPermitted;
    default:
        return LineFault::Other;
    }
}

// The group a user must belong to for the device: its name, or its number when it has none.
std::string OwningGroup(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    std::vector<char> buffer(1024);
    group entry{};
    group* found = nullptr;
    while (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (std::size_t{1} << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    return found != nullptr ? std::string(found->gr_name) : std::to_string(info.st_gid);
}

// What a read, write or drain answers once the device is gone: a USB adapter pulled out
// (the tty is hung up), or a pseudo-terminal whose far end was closed.
bool MeansGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

// The termios speed constant of a rate; false for an unknown rate.
bool SpeedOf(std::uint32_t baud, unsigned& speed) {
    for (const auto& entry : kSpeeds) {
        if (entry.baud == baud) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

} // namespace

struct SerialLine::FoundSettings {
    termios settings;
};

SerialLine::SerialLine() = default;

SerialLine::SerialLine(platform::OwnedHandle fd) : fd_(std::move(fd)) {}

SerialLine::~SerialLine() {
    Close();
}

SerialLine::SerialLine(SerialLine&& other) noexcept = default;

SerialLine& SerialLine::operator=(SerialLine&& other) noexcept {
    if (this != &other) {
        Close(); // the handle that goes is still needed to put its line's settings back
        fd_ = std::move(other.fd_);
        exclusive_ = other.exclusive_;
        gone_ = other.gone_;
        latency_ = other.latency_;
        found_ = std::move(other.found_);
    }
    return *this;
}

bool SerialLine::Failed(bool gone) {
    gone_ = gone_ || gone;
    return false;
}

void SerialLine::Close() {
    if (!fd_.Valid()) {
        return;
    }
    if (found_) {
        ::tcsetattr(fd_.Get(), TCSANOW, &found_->settings);
        found_.reset();
    }
    // The mode belongs to the terminal, not to this descriptor: left set, it would outlast
    // the close wherever something else keeps the terminal open.
    if (exclusive_) {
        ::ioctl(fd_.Get(), TIOCNXCL);
    }
    fd_.Reset(); // the lock goes with the descriptor
    exclusive_ = false;
}

std::optional<SerialLine> SerialLine::Open(const std::string& path, LineOpenError* error) {
    LineOpenError ignored;
    LineOpenError& reason = error != nullptr ? *error : ignored;
    reason = {};
    if (path.empty()) {
        reason.fault = LineFault::Missing;
        return std::nullopt;
    }
    platform::OwnedHandle opened(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!opened.Valid()) {
        reason.fault = FaultOfOpen(errno);
        if (reason.fault == LineFault::NotPermitted) {
            reason.group = OwningGroup(path);
        }
        return std::nullopt;
    }
    const int fd = opened.Get();
    SerialLine line(std::move(opened));
    if (::isatty(fd) == 0) {
        reason.fault = LineFault::Other;
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        reason.fault = errno == EWOULDBLOCK ? LineFault::Busy : LineFault::Other;
        return std::nullopt;
    }
    // Only now, with the line ours: a program that holds it keeps its own settings.
    termios found{};
    if (::tcgetattr(fd, &found) == 0) {
        line.found_ = std::make_unique<FoundSettings>(FoundSettings{found});
    }
    if (!IsPseudoTerminal(fd)) {
        line.exclusive_ = ::ioctl(fd, TIOCEXCL) == 0;
    }
    if (!line.Configure(9600, LineParity::None)) {
        reason.fault = LineFault::Other;
        return std::nullopt;
    }
    line.latency_ = std::chrono::milliseconds(ReadLatencyTimer("/sys", path).value_or(0));
    return line;
}

bool SerialLine::Configure(std::uint32_t baud, LineParity parity, StopBits stopBits) {
    unsigned speed = 0;
    termios settings{};
    if (!SpeedOf(baud, speed) || ::tcgetattr(fd_.Get(), &settings) != 0) {
        return false;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | PARODD | CRTSCTS);
    // Input parity checking goes with a parity bit, parity errors are ignored without
    // one. Besides their use on a real port, these flags tell the far end of a
    // pseudo-terminal the parity chosen: the kernel drops PARENB there, keeping PARODD
    // and the input flags.
    settings.c_iflag &= ~static_cast<tcflag_t>(INPCK | IGNPAR);
    if (parity != LineParity::None) {
        settings.c_cflag |= PARENB;
        settings.c_iflag |= INPCK;
    } else {
        settings.c_iflag |= IGNPAR;
    }
    if (parity == LineParity::Odd) {
        settings.c_cflag |= PARODD;
    }
    if (stopBits == StopBits::Two) {
        settings.c_cflag |= CSTOPB;
    }
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, static_cast<speed_t>(speed)) != 0 ||
        ::cfsetospeed(&settings, static_cast<speed_t>(speed)) != 0) {
        return false;
    }
    // tcsetattr succeeds when any part of a change was taken and may fail when the only
    // change is one the line refuses (a pseudo-terminal refuses PARENB with EINVAL), so
    // the settings read back decide, not its result.
    ::tcsetattr(fd_.Get(), TCSANOW, &settings);
    termios held{};
    return ::tcgetattr(fd_.Get(), &held) == 0 &&
           Holds(settings, held, !IsPseudoTerminal(fd_.Get()));
}

bool SerialLine::WriteAll(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return Failed(MeansGone(errno));
        }
        pollfd waiter{fd_.Get(), POLLOUT, 0};
        const int ready = ::poll(&waiter, 1, 1000);
        if (ready <= 0 || (waiter.revents & (POLLHUP | POLLERR)) != 0) {
            return Failed(ready > 0 && (waiter.revents & POLLHUP) != 0);
        }
    }
    return true;
}

bool SerialLine::Drain() {
    while (::tcdrain(fd_.Get()) != 0) {
        if (errno != EINTR) {
            return Failed(MeansGone(errno));
        }
    }
    return true;
}

long SerialLine::ReadSome(std::span<std::uint8_t> into, SteadyTime deadline) {
    // The wait comes first: right after a request the reply has not begun to arrive, so a
    // read before it would only fail.
    for (;;) {
        pollfd waiter{fd_.Get(), POLLIN, 0};
        const int ready = ::poll(&waiter, 1, MillisUntil(deadline));
        if (ready < 0 && errno != EINTR) {
            return -1;
        }
        if (ready <= 0) {
            if (MillisUntil(deadline) == 0) {
                return 0;
            }
            continue;
        }
        const ssize_t n = ::read(fd_.Get(), into.data(), into.size());
        if (n > 0) {
            return static_cast<long>(n);
        }
        // A terminal in raw mode without blocking reads 0 only at its end: hung up.
        if (n == 0) {
            Failed(true);
            return -1;
        }
        if (errno != EAGAIN && errno != EINTR) {
            Failed(MeansGone(errno));
            return -1;
        }
        // Ready yet nothing to read: the line reports its end (hang-up) rather than bytes.
        if ((waiter.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            Failed((waiter.revents & POLLHUP) != 0);
            return -1;
        }
    }
}

} // namespace ostrevan::kxd
