// Torlink-2 on the wire.
//
// Request, 10 bytes:
//   0  0xA5 start byte
//   1  module address
//   2  Command
//   3  Param
//   4..8  D1..D5
//   9  checksum
// Reply, 9 bytes:
//   0  0x5A start byte
//   1  module address (the replying module's, so a master can match it to its request)
//   2  status (0 = done; else the module's refusal code)
//   3  reply value
//   4..7  reply bytes 0..3
//   8  checksum
// Checksum: the two's complement of the sum of the bytes between the start byte and the
// checksum, so that those bytes and the checksum add up to 0 modulo 256.
// Lines run at 8 data bits, no parity, one stop bit.
#pragma once

#include "module/ModuleRequest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrevan::sim::torlink2 {

inline constexpr std::uint8_t kRequestStart = 0xA5;
inline constexpr std::uint8_t kReplyStart = 0x5A;
inline constexpr std::size_t kRequestLength = 10;
inline constexpr std::size_t kReplyLength = 9;

// Over the bytes between the start byte and the checksum.
std::uint8_t Checksum(std::span<const std::uint8_t> body);

std::vector<std::uint8_t> EncodeRequest(const Request& request);
// nullopt unless `frame` is exactly one request with a good start byte and checksum.
std::optional<Request> DecodeRequest(std::span<const std::uint8_t> frame);

struct AddressedReply {
    std::uint8_t address = 0;
    Reply reply;
    bool operator==(const AddressedReply&) const = default;
};

std::vector<std::uint8_t> EncodeReply(std::uint8_t address, const Reply& reply);
std::optional<AddressedReply> DecodeReply(std::span<const std::uint8_t> frame);

} // namespace ostrevan::sim::torlink2
