// Every Command and Param the program sends to a module, with the data bytes that are
// constants of the protocol. The module emulator shares this header.
#pragma once

#include <array>
#include <cstdint>

namespace ostrevan::command {

// Identification: Param 0 and 1 give the two halves of the type name, Param 2 the firmware
// version, four characters each in D2..D5.
inline constexpr std::uint8_t kIdentify = 0xC8;
inline constexpr std::uint8_t kIdentifyNameLow = 0;
inline constexpr std::uint8_t kIdentifyNameHigh = 1;
inline constexpr std::uint8_t kIdentifyVersion = 2;

// Configuration items: D1 is 0, the item number is in D2 and again in D3, and a write
// carries the value in D4 and again in D5 (a read sends 0 there). The module answers a read
// with the value in D4. ConfigItems.h builds these requests.
inline constexpr std::uint8_t kReadItem = 0x66;
inline constexpr std::uint8_t kWriteItem = 0x67;
inline constexpr std::uint8_t kItemParam = 0;

// Outputs and restart share Command 1 and differ by Param.
inline constexpr std::uint8_t kOutputs = 0x01;
inline constexpr std::uint8_t kSetAllOutputs = 0x40;
inline constexpr std::uint8_t kRestart = 0xFF;

// The status register.
inline constexpr std::uint8_t kReadStatus = 0x64;
inline constexpr std::uint8_t kClearStatus = 0x65;
inline constexpr std::uint8_t kStatusParam = 0;

// The restart code carried in D2..D5 of every restart request, in this byte order.
inline constexpr std::array<std::uint8_t, 4> kRestartCode{0x5A, 0xA5, 0x3C, 0xC3};

} // namespace ostrevan::command
