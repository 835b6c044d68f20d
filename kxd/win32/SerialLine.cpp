// The serial line through the Win32 communications functions.
#include "kxd/SerialLine.h"

#include "platform/win32/WideText.h"

#include <algorithm>
#include <array>
#include <utility>
#include <windows.h>

namespace ostrevan::kxd {

namespace {

constexpr std::array<std::uint32_t, 11> kRates{300,   600,   1200,  2400,   4800,  9600,
                                               19200, 38400, 57600, 115200, 230400};

// How long one write may take before the line counts as failed.
constexpr DWORD kWriteTimeoutMs = 1000;

DWORD MillisUntil(SteadyTime deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    // Rounded up, so that a wait never ends a fraction of a millisecond early.
    return left <= SteadyTime::duration::zero()
               ? 0
               : static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// A read returns as soon as one byte is there, or after waitMs with nothing (at once for 0):
// the documented combination of an interval of MAXDWORD and a multiplier of MAXDWORD.
bool SetReadWait(HANDLE line, DWORD waitMs) {
    COMMTIMEOUTS timeouts{};
    if (waitMs == 0) {
        timeouts.ReadIntervalTimeout = MAXDWORD;
    } else {
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = waitMs;
    }
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    return SetCommTimeouts(line, &timeouts) != 0;
}

BYTE ParityCode(LineParity parity) {
    switch (parity) {
    case LineParity::Even:
        return EVENPARITY;
    case LineParity::Odd:
        return ODDPARITY;
    case LineParity::None:
        break;
    }
    return NOPARITY;
}

LineFault FaultOfOpen(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return LineFault::Missing;
    case ERROR_ACCESS_DENIED: // what a port in use by another program answers
    case ERROR_SHARING_VIOLATION:
        return LineFault::Busy;
    default:
        return LineFault::Other;
    }
}

// What the communications functions answer once the device is gone: a USB adapter pulled
// out gives one of these, depending on its driver.
bool MeansGone(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return true;
    default:
        return false;
    }
}

} // namespace

struct SerialLine::FoundSettings {
    DCB state;
    COMMTIMEOUTS timeouts;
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
        SetCommState(fd_.Get(), &found_->state);
        SetCommTimeouts(fd_.Get(), &found_->timeouts);
        found_.reset();
    }
    fd_.Reset();
}

// A port is opened without sharing, so the system itself keeps a second program out: it is
// refused access to a port that is in use.
std::optional<SerialLine> SerialLine::Open(const std::string& path, LineOpenError* error) {
    LineOpenError ignored;
    LineOpenError& reason = error != nullptr ? *error : ignored;
    reason = {};
    if (path.empty()) {
        reason.fault = LineFault::Missing;
        return std::nullopt;
    }
    const std::wstring device = platform::win32::Widen(path);
    platform::OwnedHandle opened(CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
    if (!opened.Valid()) {
        reason.fault = FaultOfOpen(GetLastError());
        return std::nullopt;
    }
    const HANDLE handle = opened.Get();
    SerialLine line(std::move(opened));
    // Only a communications device has a line state: a plain file of that name is refused.
    FoundSettings found{};
    found.state.DCBlength = sizeof found.state;
    if (GetCommState(handle, &found.state) == 0) {
        reason.fault = LineFault::Other;
        return std::nullopt;
    }
    if (GetCommTimeouts(handle, &found.timeouts) != 0) {
        line.found_ = std::make_unique<FoundSettings>(found);
    }
    if (!line.Configure(9600, LineParity::None)) {
        reason.fault = LineFault::Other;
        return std::nullopt;
    }
    return line;
}

bool SerialLine::Configure(std::uint32_t baud, LineParity parity, StopBits stopBits) {
    if (std::find(kRates.begin(), kRates.end(), baud) == kRates.end()) {
        return false;
    }
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (GetCommState(fd_.Get(), &settings) == 0) {
        return false;
    }
    settings.BaudRate = baud;
    settings.ByteSize = 8;
    const BYTE stops = stopBits == StopBits::Two ? TWOSTOPBITS : ONESTOPBIT;
    settings.StopBits = stops;
    settings.Parity = ParityCode(parity);
    settings.fBinary = TRUE;
    settings.fParity = parity != LineParity::None ? TRUE : FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fErrorChar = FALSE;
    settings.fNull = FALSE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fAbortOnError = FALSE;
    if (SetCommState(fd_.Get(), &settings) == 0 || !SetReadWait(fd_.Get(), 0)) {
        return false;
    }
    // The rate and frame read back decide: a port that does not take them is refused.
    DCB held{};
    held.DCBlength = sizeof held;
    return GetCommState(fd_.Get(), &held) != 0 && held.BaudRate == baud && held.ByteSize == 8 &&
           held.StopBits == stops;
}

bool SerialLine::WriteAll(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        if (WriteFile(fd_.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                      nullptr) == 0) {
            return Failed(MeansGone(GetLastError()));
        }
        if (n == 0) {
            return false; // nothing went out within the write time-out
        }
        done += n;
    }
    return true;
}

// On a communications device the flush returns once the bytes have been sent.
bool SerialLine::Drain() {
    return FlushFileBuffers(fd_.Get()) != 0 || Failed(MeansGone(GetLastError()));
}

long SerialLine::ReadSome(std::span<std::uint8_t> into, SteadyTime deadline) {
    // Waits by looking at the input queue rather than through a read time-out: the
    // "return at the first byte" combination of time-outs is not honoured everywhere (Wine
    // waits out the whole time), and a reply must be seen the moment it is there.
    for (;;) {
        COMSTAT queue{};
        DWORD errors = 0;
        if (ClearCommError(fd_.Get(), &errors, &queue) == 0) {
            Failed(MeansGone(GetLastError()));
            return -1;
        }
        if (queue.cbInQue > 0) {
            DWORD n = 0;
            const auto wanted =
                static_cast<DWORD>(std::min<std::size_t>(queue.cbInQue, into.size()));
            if (!SetReadWait(fd_.Get(), 0) ||
                ReadFile(fd_.Get(), into.data(), wanted, &n, nullptr) == 0) {
                Failed(MeansGone(GetLastError()));
                return -1;
            }
            if (n > 0) {
                return static_cast<long>(n);
            }
        }
        if (MillisUntil(deadline) == 0) {
            return 0;
        }
        Sleep(1);
    }
}

} // namespace ostrevan::kxd
