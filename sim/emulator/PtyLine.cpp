/*
 * Translates between termios speed constants and rates in baud through one table, and reads a
 * descriptor's termios to report the rate, parity and stop bits a client set.
 */
#include "emulator/PtyLine.h"

#include <array>

namespace ostrevan::sim::emulator {

namespace {

struct SpeedBaud {
    speed_t speed;
    std::uint32_t baud;
};

constexpr std::array<SpeedBaud, 9> kSpeeds{{{B600, 600},
                                            {B1200, 1200},
                                            {B2400, 2400},
                                            {B4800, 4800},
                                            {B9600, 9600},
                                            {B19200, 19200},
                                            {B38400, 38400},
                                            {B57600, 57600},
                                            {B115200, 115200}}};

} // namespace

// Linear search of the table; a rate outside it, such as 14400, gives B0.
speed_t SpeedOfBaud(std::uint32_t baud) {
    for (const auto& entry : kSpeeds) {
        if (entry.baud == baud) {
            return entry.speed;
        }
    }
    return B0;
}

std::uint32_t BaudOfSpeed(speed_t speed) {
    for (const auto& entry : kSpeeds) {
        if (entry.speed == speed) {
            return entry.baud;
        }
    }
    return 0;
}

std::optional<PtyLine> ReadPtyLine(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return std::nullopt;
    }
    PtyLine line;
    // Only the output speed is read; a speed outside the table gives baud 0.
    line.baud = BaudOfSpeed(cfgetospeed(&settings));
    // PARODD is tested first, so odd wins even when INPCK is also set. When none of the flags is
    // set, parity stays empty, meaning unknown.
    if ((settings.c_cflag & PARODD) != 0) {
        line.parity = LineParity::Odd;
    } else if ((settings.c_cflag & PARENB) != 0 || (settings.c_iflag & INPCK) != 0) {
        line.parity = LineParity::Even;
    } else if ((settings.c_iflag & IGNPAR) != 0) {
        line.parity = LineParity::None;
    }
    // CSTOPB set means two stop bits.
    line.twoStopBits = (settings.c_cflag & CSTOPB) != 0;
    return line;
}

} // namespace ostrevan::sim::emulator
