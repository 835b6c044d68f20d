// The wire bytes of one connection of the serial and LAN libraries, for whoever needs to see
// what went out and what came back, from the windows as from the terminal tool. When the
// environment variable KXD_TRACE names a file as a connection opens, each write to the line
// and each read from it appends one line to that file:
//
//   2026-12-14T20:30:01.123+01:00 TX KXDMCOM COM2 /dev/ttyUSB0: 03 45 00 08 03 C8 00 00 00 00 00 00
//   4A 12
//
// the local time with milliseconds and its offset from UTC (the clock of --trace too), TX or
// RX, the library and its endpoint, the bytes in hexadecimal. A serial line hands over what has
// arrived, so a reply read in pieces shows as several RX lines; a LAN line is one datagram. Without
// the variable, or with a file that cannot be opened (TraceFile.h), the trace is off and costs
// nothing; it never stops an exchange. The program itself keeps no log.
#pragma once

#include "kxd/TraceFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrevan::kxd {

inline constexpr const char* kTraceVariable = "KXD_TRACE";

class WireTrace {
public:
    // endpoint names the library and what it talks to ("KXD330 127.0.0.1:5000").
    explicit WireTrace(std::string endpoint);

    void Sent(std::span<const std::uint8_t> bytes) { Write("TX", bytes); }
    void Received(std::span<const std::uint8_t> bytes) { Write("RX", bytes); }

private:
    void Write(std::string_view direction, std::span<const std::uint8_t> bytes);

    std::string endpoint_;
    std::optional<TraceFile> file_;
};

} // namespace ostrevan::kxd
