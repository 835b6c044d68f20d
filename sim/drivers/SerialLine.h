// A serial device: raw 8-bit bytes at a chosen rate, parity and number of stop bits. Through
// termios on POSIX, where it works the same on a real port, a USB adapter and a pseudo-terminal;
// through the communications functions on Windows (\\.\COMn).
#pragma once

#include "module/ModuleRequest.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ostrevan::sim {

using SteadyTime = std::chrono::steady_clock::time_point;

// Modbus RTU keeps every character 11 bits long: two stop bits where there is no parity bit.
enum class StopBits : std::uint8_t { One, Two };

// A file descriptor on POSIX, a file HANDLE on Windows.
#ifdef _WIN32
using LineHandle = void*;
inline const LineHandle kNoLine = reinterpret_cast<LineHandle>(-1);
#else
using LineHandle = int;
inline constexpr LineHandle kNoLine = -1;
#endif

class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(SerialLine&& other) noexcept;
    SerialLine& operator=(SerialLine&& other) noexcept;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device in raw mode at 9600 Bd, no parity; nullopt when it cannot be opened.
    static std::optional<SerialLine> Open(const std::string& path);

    // False for a rate termios has no constant for, or when the device, read back, does
    // not hold the settings.
    bool Configure(std::uint32_t baud, LineParity parity, StopBits stopBits = StopBits::One);
    // Drops whatever arrived and was not read, so a late reply never meets a new request.
    void DiscardInput();
    bool WriteAll(std::span<const std::uint8_t> bytes);
    // Waits until bytes arrive or the deadline passes. The count read; 0 at the deadline;
    // -1 when the line failed (other end closed).
    long ReadSome(std::span<std::uint8_t> into, SteadyTime deadline);

    LineHandle Descriptor() const { return fd_; }

private:
    explicit SerialLine(LineHandle fd) : fd_(fd) {}
    LineHandle fd_ = kNoLine;
};

// The device of COM port n (1, 2, ...) when nothing else names one: /dev/ttyS(n-1) on
// POSIX, \\.\COMn on Windows.
std::string DefaultComDevice(std::uint32_t port);

#ifndef _WIN32
struct TerminalLine {
    std::uint32_t baud = 0;
    LineParity parity = LineParity::None;
    StopBits stopBits = StopBits::One;
};
// The rate and parity a terminal is set to. On the master side of a pseudo-terminal this
// reads the settings the other end (the driver) gave the slave. A pseudo-terminal drops
// PARENB, so PARODD means odd, PARENB or INPCK (input parity checking) even, else none.
std::optional<TerminalLine> ReadTerminalLine(int fd);

// The termios speed constant of a rate; false for an unknown rate.
bool SpeedOf(std::uint32_t baud, unsigned& speed);
#endif

} // namespace ostrevan::sim
