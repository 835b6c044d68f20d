// A 2-wire RS-485 adapter hears its own transmitter: the master reads back a copy of the
// request it sent before the module's reply. This takes that copy out of the received bytes,
// and only a whole copy at their start; bytes that leave the copy are passed on as they came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrevan::wire {

class RequestLoopback {
public:
    // `request` must outlive this.
    explicit RequestLoopback(std::span<const std::uint8_t> request) : request_(request) {}

    // The next received bytes, less the copy of the request. Bytes that so far agree with
    // the start of the request are kept back until they either complete the copy or leave it.
    std::vector<std::uint8_t> Pass(std::span<const std::uint8_t> received);
    // Bytes kept back: a start of the copy that never went on.
    std::size_t Held() const { return decided_ ? 0 : matched_; }

private:
    std::span<const std::uint8_t> request_;
    std::size_t matched_ = 0;
    bool decided_ = false;
};

} // namespace ostrevan::wire
