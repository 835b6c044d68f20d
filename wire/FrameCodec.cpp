/*
 * Describes each protocol's framing as one FrameCodec table, so the frame splitter can size and
 * check frames without knowing either format. A length function reads the bytes at the front of
 * the buffer, and the checksum test runs once that many bytes are present. CodecFor hands out the
 * table for a protocol.
 */
#include "wire/FrameCodec.h"

#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

namespace ostrevan::wire {

namespace {

// The start byte alone sets the length, which is why one header byte is enough.
std::size_t Torlink2Length(std::span<const std::uint8_t> head, Direction direction) {
    if (direction == Direction::Request) {
        return head[0] == torlink2::kRequestStart ? torlink2::kRequestLength : 0;
    }
    return head[0] == torlink2::kReplyStart ? torlink2::kReplyLength : 0;
}

bool Torlink2ChecksumOk(std::span<const std::uint8_t> frame) {
    // The length function has already matched the start byte, so only bytes 1 to n-2 are summed
    // and compared with the last byte.
    return frame.size() >= 2 &&
           torlink2::Checksum(frame.subspan(1, frame.size() - 2)) == frame.back();
}

// The standard's requests of fixed length: read coils .. write single register.
constexpr std::uint8_t kLastFixedFunction = 0x06;
constexpr std::size_t kFixedRequestLength = 8;

std::size_t ModbusLength(std::span<const std::uint8_t> head, Direction direction) {
    const std::uint8_t function = head[1];
    if (direction == Direction::Reply && (function & modbus::kExceptionFlag) != 0) {
        return modbus::kExceptionLength;
    }
    if (direction == Direction::Request && function >= 0x01 && function <= kLastFixedFunction) {
        return kFixedRequestLength;
    }
    if (function != modbus::kFunction) {
        return 0;
    }
    // The count is in bytes 2 and 3, so with only the two header bytes the length cannot be known
    // yet.
    if (head.size() < 4) {
        return kNeedMoreBytes;
    }
    const std::size_t count = std::size_t{head[2]} << 8 | head[3];
    if (count > modbus::kMaxReplyData) {
        return 0;
    }
    // For example, a request announcing 8 is 4 + 8 + 2 = 14 bytes, and a reply announcing 4 is 8 +
    // 4 + 2 = 14 bytes.
    return (direction == Direction::Request ? 4 : 8) + count + modbus::kCrcLength;
}

constexpr FrameCodec kTorlink2Codec{
    Protocol::Torlink2,   1, Torlink2Length, 1, Torlink2ChecksumOk, torlink2::EncodeRequest,
    torlink2::EncodeReply};
// Modbus RTU requests carry no tag.
std::vector<std::uint8_t> ModbusRequest(const Request& request, std::uint8_t /*tag*/) {
    return modbus::EncodeRequest(request);
}

constexpr FrameCodec kModbusCodec{
    Protocol::ModbusRtu, 2, ModbusLength, modbus::kCrcLength, modbus::CrcOk, ModbusRequest,
    modbus::EncodeReply};

} // namespace

// Any protocol other than Modbus RTU gets the Torlink-2 table.
const FrameCodec& CodecFor(Protocol protocol) {
    return protocol == Protocol::ModbusRtu ? kModbusCodec : kTorlink2Codec;
}

} // namespace ostrevan::wire
