// The data bytes of the output, restart and status requests, shared by the dialogs and the
// terminal tool.
#pragma once

#include "transaction/Commands.h"

#include <array>
#include <cstdint>

namespace ostrevan {

// D1..D5 of an output write: D1 0, then the word's four bytes, lowest (DOUT0..DOUT7) first.
constexpr std::array<std::uint8_t, 5> OutputWordData(std::uint32_t word) {
    return {0, static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

// D1..D5 of a restart request: D1 0, the restart code in D2..D5.
constexpr std::array<std::uint8_t, 5> RestartData() {
    return {0, command::kRestartCode[0], command::kRestartCode[1], command::kRestartCode[2],
            command::kRestartCode[3]};
}

// The status register from D2..D5 of a status read, lowest byte first.
constexpr std::uint32_t StatusWord(std::uint8_t d2, std::uint8_t d3, std::uint8_t d4,
                                   std::uint8_t d5) {
    return std::uint32_t{d2} | std::uint32_t{d3} << 8 | std::uint32_t{d4} << 16 |
           std::uint32_t{d5} << 24;
}

// The status register's named bits; every other bit is unnamed ("---").
struct StatusBitName {
    int Bit;
    const char* Name;
};
inline constexpr std::array<StatusBitName, 5> kStatusBitNames{
    {{1, "FN"}, {2, "PRF"}, {4, "PWR"}, {5, "RST"}, {6, "ERR24"}}};
inline constexpr const char* kUnnamedStatusBit = "---";

// The name of register bit 0..31, or kUnnamedStatusBit.
constexpr const char* StatusBitNameOf(int bit) {
    for (const StatusBitName& named : kStatusBitNames) {
        if (named.Bit == bit) {
            return named.Name;
        }
    }
    return kUnnamedStatusBit;
}

} // namespace ostrevan
