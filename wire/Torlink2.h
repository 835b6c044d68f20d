// Torlink-2 on the wire.
//
// Request, 11 bytes:
//   0  0xA5 start byte
//   1  module address
//   2  Command
//   3  Param
//   4..8  D1..D5
//   9  tag: the master's mark of this request (wire/Echo.h)
//   10  checksum
// Reply, 13 bytes:
//   0  0x5A start byte
//   1  module address (the replying module's)
//   2  tag of the request answered
//   3  Command of the request answered
//   4  Param of the request answered
//   5  item of the request answered (its D2 for an item read or write, else 0)
//   6  status (0 = done; else the module's refusal code)
//   7  reply value
//   8..11  reply bytes 0..3
//   12  checksum
// Bytes 1 to 5 of a reply are the echo of its request (wire/Echo.h): a master takes a reply
// only when all five equal what it sent.
// Checksum: the two's complement of the sum of the bytes between the start byte and the
// checksum, so that those bytes and the checksum add up to 0 modulo 256.
// Lines run at 8 data bits, no parity, one stop bit.
#pragma once

#include "wire/Echo.h"
#include "wire/Request.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrevan::wire::torlink2 {

inline constexpr std::uint8_t kRequestStart = 0xA5;
inline constexpr std::uint8_t kReplyStart = 0x5A;
inline constexpr std::size_t kRequestLength = 11;
inline constexpr std::size_t kReplyLength = 13;

// Over the bytes between the start byte and the checksum.
std::uint8_t Checksum(std::span<const std::uint8_t> body);

struct TaggedRequest {
    Request request;
    std::uint8_t tag = 0;
    bool operator==(const TaggedRequest&) const = default;
};

std::vector<std::uint8_t> EncodeRequest(const Request& request, std::uint8_t tag);
// nullopt unless `frame` is exactly one request with a good start byte and checksum.
std::optional<TaggedRequest> DecodeRequest(std::span<const std::uint8_t> frame);

struct EchoedReply {
    Echo echo;
    Reply reply;
    bool operator==(const EchoedReply&) const = default;
};

// The reply to a request: EncodeReply(EchoOf(request, tag), reply).
std::vector<std::uint8_t> EncodeReply(const Echo& echo, const Reply& reply);
std::optional<EchoedReply> DecodeReply(std::span<const std::uint8_t> frame);

} // namespace ostrevan::wire::torlink2
