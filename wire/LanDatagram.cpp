/*
 * Packs and unpacks the LAN converter's six-byte datagram header around a Torlink-2 frame, with
 * both fields big-endian.
 */
#include "wire/LanDatagram.h"

namespace ostrevan::wire::lan {

std::vector<std::uint8_t> Encode(const Datagram& datagram) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderLength + datagram.frame.size());
    // For example, sequence 0x1234 at 9600 Bd gives 12 34 00 00 25 80 in front of the frame.
    bytes.push_back(static_cast<std::uint8_t>(datagram.sequence >> 8));
    bytes.push_back(static_cast<std::uint8_t>(datagram.sequence));
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(datagram.baud >> shift));
    }
    for (std::uint8_t byte : datagram.frame) {
        bytes.push_back(byte);
    }
    return bytes;
}

std::optional<Datagram> Decode(std::span<const std::uint8_t> bytes) {
    // Exactly six bytes decode to an empty frame. The frame bytes are copied with no check of
    // their length or checksum.
    if (bytes.size() < kHeaderLength) {
        return std::nullopt;
    }
    Datagram datagram;
    datagram.sequence = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    datagram.baud = std::uint32_t{bytes[2]} << 24 | std::uint32_t{bytes[3]} << 16 |
                    std::uint32_t{bytes[4]} << 8 | bytes[5];
    datagram.frame.assign(bytes.begin() + kHeaderLength, bytes.end());
    return datagram;
}

} // namespace ostrevan::wire::lan
