// What a client set its side of a pseudo-terminal to, read from either side. Linux ptys drop
// PARENB, so the serial libraries say their parity in the flags the pty keeps: PARODD means
// odd, PARENB or INPCK (input parity checking) even, IGNPAR alone none; with none of them
// the parity cannot be told.
#pragma once

#include "module/WireVocabulary.h"

#include <termios.h>

#include <cstdint>
#include <optional>

namespace ostrevan::sim::emulator {

struct PtyLine {
    std::uint32_t baud = 0; // 0 for a speed outside the module's rate table
    std::optional<LineParity> parity;
    bool twoStopBits = false;
};

std::optional<PtyLine> ReadPtyLine(int fd);

// The termios speed of a rate of the module's table, and back; B0 and 0 outside it.
speed_t SpeedOfBaud(std::uint32_t baud);
std::uint32_t BaudOfSpeed(speed_t speed);

} // namespace ostrevan::sim::emulator
