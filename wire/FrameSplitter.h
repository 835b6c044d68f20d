// Finds whole frames in a stream of received bytes (a serial line delivers them in any
// pieces). Bytes that cannot begin a frame of any of the protocols listened to are
// dropped one at a time, so the splitter finds its way back after noise or a torn frame.
//
// A frame whose start is ambiguous waits for more bytes; a reader that sees the line fall
// silent for longer than a frame takes (Modbus RTU's 3.5 characters) calls Reset, so a
// torn frame cannot hold up the next one.
#pragma once

#include "wire/FrameCodec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrevan::wire {

struct Frame {
    Protocol protocol = Protocol::Torlink2;
    std::vector<std::uint8_t> bytes;
};

class FrameSplitter {
public:
    // Listens for frames of the given protocols, tried in this order.
    FrameSplitter(Direction direction, std::vector<Protocol> protocols);

    void Feed(std::span<const std::uint8_t> bytes);
    // The next whole frame with a good checksum, or nullopt until more bytes arrive.
    std::optional<Frame> Next();
    void Reset();

    std::size_t Pending() const { return buffer_.size(); }
    std::size_t Discarded() const { return discarded_; }

private:
    enum class Probe { Complete, NeedMore, NotAFrame };
    Probe ProbeAt(const FrameCodec& codec, std::size_t& length) const;

    Direction direction_;
    std::vector<Protocol> protocols_;
    std::vector<std::uint8_t> buffer_;
    std::size_t discarded_ = 0;
};

} // namespace ostrevan::wire
