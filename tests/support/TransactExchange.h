// The in-out arguments of one Transact kept together: a test sets what D1..D5 hold before the
// call (and, where it checks what Transact leaves alone, the status and the reply slots too)
// and reads all of them afterwards.
#pragma once

#include "driver/KXDxxx.h"
#include "transaction/Transact.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevan::testsupport {

// A status Transact never gives in the tests, so a status it did not write stands out.
inline constexpr std::uint8_t kUnwrittenStatus = 0xEE;

struct TransactExchange {
    std::array<std::uint8_t, 5> d{}; // D1..D5
    std::uint8_t status = kUnwrittenStatus;
    ReplyBuffer reply{};

    // Transact on these very arguments, so a second Run starts from what the first left.
    void Run(std::uint8_t type, std::uint32_t handle, std::uint8_t address, std::uint8_t command,
             std::uint8_t param) {
        Transact(type, handle, address, command, param, d[0], d[1], d[2], d[3], d[4], status,
                 reply);
    }

    // D2..D5 as characters: where a module's name and firmware version come back.
    std::string Text() const { return std::string(d.begin() + 1, d.end()); }
};

// One request as the dialogs send it: D1..D5 given, the rest fresh.
inline TransactExchange Transacted(std::uint8_t type, std::uint32_t handle, std::uint8_t address,
                                   std::uint8_t command, std::uint8_t param,
                                   const std::array<std::uint8_t, 5>& data = {}) {
    TransactExchange exchange;
    exchange.d = data;
    exchange.Run(type, handle, address, command, param);
    return exchange;
}

} // namespace ostrevan::testsupport
