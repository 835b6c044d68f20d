// One request to a module and its reply: the only way the program talks to a module.
#pragma once

#include "driver/KXDxxx.h"
#include "transaction/Commands.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrevan {

// Status of a request that could not be assembled (nothing was sent).
inline constexpr std::uint8_t kStatusRequestNotAssembled = 9;

// Sends Command, Param and D1..D5 to the module at the address, packed for the interface
// type's protocol (type 5 Modbus RTU, function 0x45; the others Torlink-2), and waits for the
// reply. The status is the low byte of the library's status, replaced by DriverSend's result
// when that is non-zero; on Modbus RTU a non-zero error indicator with a zero result becomes
// the status, since no reply was unpacked then. Only when the full 32-bit status is 0 do D1..D5
// receive the reply value and reply slots 0..3 (low bytes each); otherwise they are set to 0. A
// zero handle does nothing at all; a request that cannot be assembled gives status 9 and changes
// nothing else.
void Transact(std::uint8_t type, std::uint32_t handle, std::uint8_t address, std::uint8_t command,
              std::uint8_t param, std::uint8_t& d1, std::uint8_t& d2, std::uint8_t& d3,
              std::uint8_t& d4, std::uint8_t& d5, std::uint8_t& status, ReplyBuffer& reply);

// One exchange as Transact saw it, for a tool that prints every exchange (the terminal tool's
// --trace). The request slots are the ones handed to the library; the reply's data are valid
// only when Status is 0.
struct ExchangeTrace {
    std::uint8_t Type = 0;
    const RequestBuffer* Request = nullptr;
    std::size_t RequestSlots = 0;
    std::uint8_t Status = 0;
    std::array<std::uint8_t, 5> ReplyData{}; // D1..D5 as the caller receives them
    double Milliseconds = 0.0;
};
using ExchangeObserver = void (*)(const ExchangeTrace& exchange);

// Every later Transact reports its exchange to the observer (none: nullptr, the default).
// The program installs none; it keeps no log.
void SetExchangeObserver(ExchangeObserver observer);

} // namespace ostrevan
