// The LAN converter's UDP datagrams: a six-byte header in front of a Torlink-2 frame.
//   0, 1  sequence number, big-endian: chosen by the sender of the request, echoed in
//         the reply, so the sender never takes a late reply for a newer request
//   2..5  line rate in Bd, big-endian: the rate the converter's serial side runs at
//         (echoed in the reply)
//   6..   a Torlink-2 request frame (torlink2::kRequestLength bytes) or reply frame
//         (torlink2::kReplyLength bytes); nothing after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrevan::wire::lan {

inline constexpr std::size_t kHeaderLength = 6;

struct Datagram {
    std::uint16_t sequence = 0;
    std::uint32_t baud = 0;
    std::vector<std::uint8_t> frame; // the Torlink-2 frame, not checked here

    bool operator==(const Datagram&) const = default;
};

std::vector<std::uint8_t> Encode(const Datagram& datagram);
// nullopt when shorter than the header.
std::optional<Datagram> Decode(std::span<const std::uint8_t> bytes);

} // namespace ostrevan::wire::lan
