// A serial device: raw 8-bit bytes at a chosen rate, parity and number of stop bits. Through
// termios on POSIX, where it works the same on a real port, a USB adapter and a pseudo-terminal;
// through the communications functions on Windows (\\.\COMn).
#pragma once

#include "kxd/WireVocabulary.h"
#include "platform/OwnedHandle.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace ostrevan::kxd {

using SteadyTime = std::chrono::steady_clock::time_point;

// Modbus RTU keeps every character 11 bits long: two stop bits where there is no parity bit.
enum class StopBits : std::uint8_t { One, Two };

// Why a device could not be opened as a serial line.
enum class LineFault : std::uint8_t {
    None,
    Missing,      // no such device, or no port behind its name
    Busy,         // another program holds it
    NotPermitted, // the user may not open it
    Other,        // not a terminal, or it refuses the line settings
};

struct LineOpenError {
    LineFault fault = LineFault::None;
    // The group that owns the device, when permission was refused (POSIX; the group's number
    // when it has no name).
    std::string group;
};

class SerialLine {
public:
    SerialLine();
    ~SerialLine();
    SerialLine(SerialLine&& other) noexcept;
    SerialLine& operator=(SerialLine&& other) noexcept;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device in raw mode at 9600 Bd, no parity; nullopt, with the reason in error,
    // when it cannot be opened. Closing it puts back the settings opening found, so that a
    // terminal named by mistake is left as it was. The line is held for this program alone while it
    // is open: an exclusive lock (flock) that other programs and other connections see, on POSIX
    // also the terminal's exclusive mode on a real port, so that a program that takes no lock
    // cannot open it either. Pseudo-terminals do without that mode: their far end, the emulator,
    // keeps them open, and a program killed while holding one would leave it locked.
    static std::optional<SerialLine> Open(const std::string& path, LineOpenError* error = nullptr);

    // False for a rate termios has no constant for, or when the device, read back, does
    // not hold the settings.
    bool Configure(std::uint32_t baud, LineParity parity, StopBits stopBits = StopBits::One);
    bool WriteAll(std::span<const std::uint8_t> bytes);
    // Waits until the bytes written have left the port (tcdrain; FlushFileBuffers on Windows).
    bool Drain();
    // Waits until bytes arrive or the deadline passes; a deadline already past only takes
    // what waits. The count read; 0 at the deadline; -1 when the line failed.
    long ReadSome(std::span<std::uint8_t> into, SteadyTime deadline);
    // After a failed write, drain or read: whether the device itself went away (the adapter
    // pulled out, the far end of a pseudo-terminal closed), not just one operation.
    bool Gone() const { return gone_; }
    // How long the adapter may hold received bytes before it hands them on, where the system
    // tells (the latency timer of a USB serial adapter on Linux); 0 elsewhere.
    std::chrono::milliseconds AdapterLatency() const { return latency_; }

private:
    explicit SerialLine(platform::OwnedHandle fd);
    // Puts back the settings opening found and clears the exclusive mode, then closes: both
    // need the handle still open.
    void Close();
    // Notes a failed operation: the device is gone when the error says so.
    bool Failed(bool gone);

    struct FoundSettings; // the system's record of a line's settings

    platform::OwnedHandle fd_;
    bool exclusive_ = false; // the terminal's exclusive mode was set and is cleared on close
    bool gone_ = false;
    std::chrono::milliseconds latency_{0};
    std::unique_ptr<FoundSettings> found_; // put back on close
};

} // namespace ostrevan::kxd
