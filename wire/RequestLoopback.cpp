/*
 * Strips the read-back copy of a sent request from the start of the received bytes. Bytes that
 * partly match are held across calls until the copy either completes or leaves off.
 */
#include "wire/RequestLoopback.h"

namespace ostrevan::wire {

std::vector<std::uint8_t> RequestLoopback::Pass(std::span<const std::uint8_t> received) {
    if (decided_) {
        return {received.begin(), received.end()};
    }
    std::size_t used = 0;
    // matched_ carries over between calls, so a copy split across several reads is still
    // recognised.
    while (used < received.size() && matched_ < request_.size() &&
           received[used] == request_[matched_]) {
        ++used;
        ++matched_;
    }
    if (matched_ == request_.size()) {
        decided_ = true;
        return {received.begin() + static_cast<std::ptrdiff_t>(used), received.end()};
    }
    if (used == received.size()) {
        return {};
    }
    // The bytes left the copy: what agreed with it was the start of something else.
    decided_ = true;
    // For example, with request A5 01 … and reads of A5 01 then 5A, the first call returns nothing
    // and the second returns A5 01 5A.
    std::vector<std::uint8_t> passed(request_.begin(),
                                     request_.begin() + static_cast<std::ptrdiff_t>(matched_));
    passed.insert(passed.end(), received.begin() + static_cast<std::ptrdiff_t>(used),
                  received.end());
    return passed;
}

} // namespace ostrevan::wire
