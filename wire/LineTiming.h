// Time on a serial line: the characters of each protocol and the silence that separates
// frames. Modbus RTU characters are 11 bits (8 data bits, a parity bit or a second stop bit,
// a stop bit), Torlink-2 characters 10 (8N1). Before every frame the line stays quiet for 3.5
// characters, and for a fixed 1.75 ms above 19200 Bd, as the Modbus standard has it;
// Torlink-2 keeps the same silence in its own characters.
#pragma once

#include "wire/Request.h"

#include <chrono>
#include <cstdint>

namespace ostrevan::wire {

// The silence before a frame up to 19200 Bd: 3.5 characters, 7 in halves.
inline constexpr std::uint32_t kSilenceHalfCharacters = 7;
inline constexpr std::uint32_t kModbusBitsPerCharacter = 11;
inline constexpr std::uint32_t kTorlink2BitsPerCharacter = 10;

constexpr std::uint32_t BitsPerCharacter(Protocol protocol) {
    return protocol == Protocol::ModbusRtu ? kModbusBitsPerCharacter : kTorlink2BitsPerCharacter;
}

// The silence before a frame at the rate, rounded up to a microsecond.
std::chrono::microseconds FrameSilence(std::uint32_t baud, Protocol protocol);

} // namespace ostrevan::wire
