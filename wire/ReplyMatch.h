// Whether a reply frame answers a request frame, decided from the two frames alone. A master
// passes over every frame for which this is false: the late reply of a request it gave up
// on, a reply from another module, a reply to another master's request.
#pragma once

#include "wire/Request.h"

#include <cstdint>
#include <span>

namespace ostrevan::wire {

// True when `reply` is one whole reply frame of `protocol` with a good checksum that answers
// `request`, the request frame as it went out. Torlink-2: a reply whose echo (wire/Echo.h)
// equals the request's. Modbus RTU: a reply, or an exception, from the request's address for
// its function, whatever bytes 4 to 6 hold. False whenever either frame is not a whole frame
// of its kind.
bool ReplyAnswers(Protocol protocol, std::span<const std::uint8_t> request,
                  std::span<const std::uint8_t> reply);

} // namespace ostrevan::wire
