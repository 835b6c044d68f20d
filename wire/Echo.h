// What a reply repeats of its request. In Torlink-2 a master takes a reply only when the
// whole echo is its request's, so a reply that comes after its master gave up (a module
// answering late, a reply held up on the way) meets a newer request and is passed over,
// instead of handing that request another one's data.
//
// The tag is the Torlink-2 master's: a new value for each request it sends (counting on from
// a value chosen at random when the connection opens), so that even two identical requests
// in a row, such as the status register polled twice, get replies that tell apart. The
// module only echoes it. Modbus RTU has no room for a tag: a Modbus module repeats address,
// Command and Param of its own accord, and a master keeps late replies out the standard's
// way (drivers/SerialBackend.h).
#pragma once

#include "wire/Request.h"

#include "transaction/Commands.h"

#include <cstdint>

namespace ostrevan::wire {

struct Echo {
    std::uint8_t address = 0;
    std::uint8_t tag = 0;
    std::uint8_t command = 0;
    std::uint8_t param = 0;
    std::uint8_t item = 0; // the item of an item read or write, else 0

    bool operator==(const Echo&) const = default;
};

// An item read or write names its item in D2 (and again in D3, which the module compares).
inline constexpr std::uint8_t ItemOf(const Request& request) {
    const bool itemCommand =
        request.command == command::kReadItem || request.command == command::kWriteItem;
    return itemCommand ? request.data[1] : 0;
}

inline constexpr Echo EchoOf(const Request& request, std::uint8_t tag) {
    return Echo{request.address, tag, request.command, request.param, ItemOf(request)};
}

} // namespace ostrevan::wire
