// Each protocol's framing as a small table: how many bytes tell a frame's length, that
// length, the checksum test, and how to build a request and its reply. The frame splitter
// works from these tables alone.
#pragma once

#include "wire/Echo.h"
#include "wire/Request.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrevan::wire {

enum class Direction : std::uint8_t { Request, Reply };

inline constexpr std::size_t kNeedMoreBytes = static_cast<std::size_t>(-1);

struct FrameCodec {
    Protocol protocol;
    // Bytes needed before frameLength can answer.
    std::size_t headerLength;
    // The whole length of the frame that begins with `head` (at least headerLength bytes,
    // possibly more); 0 when `head` cannot begin a frame of this protocol in this direction;
    // kNeedMoreBytes when it takes more of the frame to tell.
    std::size_t (*frameLength)(std::span<const std::uint8_t> head, Direction direction);
    std::size_t checksumLength;
    // Tests the checksum of one whole frame.
    bool (*checksumOk)(std::span<const std::uint8_t> frame);
    // Builds a request frame (with the tag where the protocol carries one), and a reply
    // frame with the echo of its request.
    std::vector<std::uint8_t> (*buildRequest)(const Request& request, std::uint8_t tag);
    std::vector<std::uint8_t> (*buildReply)(const Echo& echo, const Reply& reply);
};

const FrameCodec& CodecFor(Protocol protocol);

} // namespace ostrevan::wire
