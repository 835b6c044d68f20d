/*
 * Buffers received bytes and cuts whole frames off their front, asking each listened-for
 * protocol's FrameCodec whether the front begins a frame. Feed only appends. Next either removes
 * one frame, waits, or drops one byte and tries again. Reset empties the buffer. Bytes dropped one
 * at a time and bytes cleared by Reset both count in discarded_.
 */
#include "wire/FrameSplitter.h"

#include <utility>

namespace ostrevan::wire {

FrameSplitter::FrameSplitter(Direction direction, std::vector<Protocol> protocols)
    : direction_(direction), protocols_(std::move(protocols)) {}

void FrameSplitter::Feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FrameSplitter::Reset() {
    discarded_ += buffer_.size();
    buffer_.clear();
}

FrameSplitter::Probe FrameSplitter::ProbeAt(const FrameCodec& codec, std::size_t& length) const {
    if (buffer_.size() < codec.headerLength) {
        return Probe::NeedMore;
    }
    length = codec.frameLength(buffer_, direction_);
    if (length == 0) {
        return Probe::NotAFrame;
    }
    if (length == kNeedMoreBytes || buffer_.size() < length) {
        return Probe::NeedMore;
    }
    const std::span<const std::uint8_t> frame(buffer_.data(), length);
    // A bad checksum counts as no frame. Once every protocol has said so, the first byte is
    // dropped and the search resumes one byte further on.
    return codec.checksumOk(frame) ? Probe::Complete : Probe::NotAFrame;
}

std::optional<Frame> FrameSplitter::Next() {
    while (!buffer_.empty()) {
        bool waiting = false;
        for (Protocol protocol : protocols_) {
            std::size_t length = 0;
            switch (ProbeAt(CodecFor(protocol), length)) {
            case Probe::Complete: {
                Frame frame{
                    protocol,
                    {buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length)}};
                buffer_.erase(buffer_.begin(),
                              buffer_.begin() + static_cast<std::ptrdiff_t>(length));
                return frame;
            }
            // A waiting protocol does not end the loop: a later protocol's complete frame is still
            // taken. No byte is dropped while any protocol waits.
            case Probe::NeedMore:
                waiting = true;
                break;
            case Probe::NotAFrame:
                break;
            }
        }
        if (waiting) {
            return std::nullopt;
        }
        buffer_.erase(buffer_.begin());
        ++discarded_;
    }
    return std::nullopt;
}

} // namespace ostrevan::wire
