// One request to the module and its reply, in the shape every transport carries them:
// address, Command, Param and D1..D5 in; status, reply value and four reply bytes out.
#pragma once

#include <array>
#include <cstdint>

namespace ostrevan::wire {

enum class Protocol : std::uint8_t { Torlink2 = 0, ModbusRtu = 1 };

// Parity of a serial line (not the module's item 60 numbering: use ParityFromItem).
enum class LineParity : std::uint8_t { None, Even, Odd };

struct Request {
    std::uint8_t address = 0;
    std::uint8_t command = 0;
    std::uint8_t param = 0;
    std::array<std::uint8_t, 5> data{}; // D1..D5

    bool operator==(const Request&) const = default;
};

struct Reply {
    std::uint8_t status = 0;
    std::uint8_t value = 0;              // becomes D1 on the program's side
    std::array<std::uint8_t, 4> bytes{}; // reply slots 0..3, becoming D2..D5

    bool operator==(const Reply&) const = default;
};

// Statuses with which the module refuses a request. They share the drivers' code space
// (below 100), so each driver's _Error words them.
namespace modstatus {
inline constexpr std::uint8_t kOk = 0;
inline constexpr std::uint8_t kUnknownCommand = 20;
inline constexpr std::uint8_t kUnknownItem = 21;
inline constexpr std::uint8_t kValueOutOfRange = 22;
inline constexpr std::uint8_t kWrongRestartCode = 23;
inline constexpr std::uint8_t kNotSupported = 24;
inline constexpr std::uint8_t kMalformed = 25; // duplicated data bytes that disagree
// A Param, D1 or unused data byte other than the command defines (module/RequestForm.h).
inline constexpr std::uint8_t kBadDataBytes = 26;
} // namespace modstatus

// The module's parity item (0 even, 1 odd, 2 none) as a line parity; None for other codes.
inline constexpr LineParity ParityFromItem(std::uint8_t code) {
    return code == 0 ? LineParity::Even : code == 1 ? LineParity::Odd : LineParity::None;
}
// The drivers' parity code (0 none, 1 even, 2 odd) as a line parity.
inline constexpr LineParity ParityFromDriverCode(std::uint32_t code) {
    return code == 1 ? LineParity::Even : code == 2 ? LineParity::Odd : LineParity::None;
}

} // namespace ostrevan::wire
