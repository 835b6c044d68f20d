/*
 * Encodes and decodes the module's Modbus RTU frames of function 0x45, along with the standard's
 * exception frames. Encoders lay out the header bytes, append the fixed-size data with AppendBytes
 * and finish with AppendCrc. Decoders check the CRC first and only then read counts and fields.
 */
#include "wire/ModbusRtu.h"

#include <array>

namespace ostrevan::wire::modbus {

namespace {

// Entry n is the CRC state after byte n has gone through eight shift rounds with the reflected
// polynomial, so Crc16 can handle a whole byte per step.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned crc = n;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
        table[n] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

std::uint8_t High(std::size_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
std::uint8_t Low(std::size_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The count is big-endian in bytes 2 and 3. Callers must first check that the frame holds at least
// four bytes.
std::size_t CountAt(std::span<const std::uint8_t> frame) {
    return std::size_t{frame[2]} << 8 | frame[3];
}

} // namespace

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    // The state starts at 0xFFFF and gets no final inversion. The low byte of the state, mixed
    // with each input byte, picks the table entry.
    unsigned crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        crc = (crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFF];
    }
    return static_cast<std::uint16_t>(crc);
}

bool CrcOk(std::span<const std::uint8_t> frame) {
    if (frame.size() < kCrcLength + 1) {
        return false;
    }
    const std::size_t body = frame.size() - kCrcLength;
    const std::uint16_t crc = Crc16(frame.first(body));
    return frame[body] == Low(crc) && frame[body + 1] == High(crc);
}

// Byte by byte, not vector::insert of the range: GCC 12 at -O3 reports a false -Warray-bounds
// for that insert after a list-initialised vector.
template <std::size_t N>
void AppendBytes(std::vector<std::uint8_t>& frame, const std::array<std::uint8_t, N>& bytes) {
    // Room for the two CRC bytes is reserved as well, so AppendCrc does not grow the vector again.
    frame.reserve(frame.size() + N + 2);
    for (const std::uint8_t byte : bytes) {
        frame.push_back(byte);
    }
}

void AppendCrc(std::vector<std::uint8_t>& frame) {
    const std::uint16_t crc = Crc16(frame);
    frame.push_back(Low(crc));
    frame.push_back(High(crc));
}

std::vector<std::uint8_t> EncodeRequest(const Request& request) {
    std::vector<std::uint8_t> frame{request.address,    kFunction,       High(kRequestCount),
                                    Low(kRequestCount), request.address, request.command,
                                    request.param};
    AppendBytes(frame, request.data);
    AppendCrc(frame);
    return frame;
}

std::optional<DecodedRequest> DecodeRequest(std::span<const std::uint8_t> frame) {
    if (frame.size() < 4 || !CrcOk(frame)) {
        return std::nullopt;
    }
    DecodedRequest decoded;
    decoded.address = frame[0];
    decoded.function = frame[1];
    // This returns before any length check, so the standard's 8-byte requests of functions 0x01 to
    // 0x06 decode to an illegal-function answer.
    if (decoded.function != kFunction) {
        decoded.exception = kIllegalFunction;
        return decoded;
    }
    const std::size_t count = CountAt(frame);
    // A length that disagrees with the announced count means the frame is no request at all. A
    // consistent frame with the wrong count or a differing inner address gets exception 0x03
    // instead.
    if (frame.size() != 4 + count + kCrcLength) {
        return std::nullopt;
    }
    if (count != kRequestCount || frame[4] != decoded.address) {
        decoded.exception = kIllegalDataValue;
        return decoded;
    }
    Request request;
    request.address = frame[4];
    request.command = frame[5];
    request.param = frame[6];
    // Bytes 7 to 11 are in range here because a count of 8 has fixed the length at 14.
    for (std::size_t i = 0; i < request.data.size(); ++i) {
        request.data[i] = frame[7 + i];
    }
    decoded.request = request;
    return decoded;
}

std::vector<std::uint8_t> EncodeReply(const Echo& echo, const Reply& reply) {
    std::vector<std::uint8_t> frame{echo.address,         kFunction,    High(kReplyDataBytes),
                                    Low(kReplyDataBytes), echo.address, echo.command,
                                    echo.param,           reply.status};
    AppendBytes(frame, reply.bytes);
    AppendCrc(frame);
    return frame;
}

std::vector<std::uint8_t> EncodeException(std::uint8_t address, std::uint8_t function,
                                          std::uint8_t exception) {
    // Address, flagged function and code, plus the CRC, make the 5 bytes of kExceptionLength. For
    // function 0x45 the second byte is 0xC5.
    std::vector<std::uint8_t> frame{address, static_cast<std::uint8_t>(function | kExceptionFlag),
                                    exception};
    AppendCrc(frame);
    return frame;
}

std::optional<DecodedReply> DecodeReply(std::span<const std::uint8_t> frame) {
    if (frame.size() < kExceptionLength || !CrcOk(frame)) {
        return std::nullopt;
    }
    DecodedReply decoded;
    decoded.address = frame[0];
    decoded.function = frame[1];
    if ((decoded.function & kExceptionFlag) != 0) {
        if (frame.size() != kExceptionLength) {
            return std::nullopt;
        }
        decoded.exception = frame[2];
        // Exception codes start at 1; a 0 would read as a normal reply.
        if (decoded.exception == 0) {
            return std::nullopt;
        }
        return decoded;
    }
    if (decoded.function != kFunction || frame.size() < 8 + kCrcLength) {
        return std::nullopt;
    }
    const std::size_t count = CountAt(frame);
    // The cap of 246 makes the longest reply 8 + 246 + 2 = 256 bytes. The identification reply,
    // with count 4, is 8 + 4 + 2 = 14 bytes.
    if (count > kMaxReplyData || frame.size() != 8 + count + kCrcLength) {
        return std::nullopt;
    }
    decoded.command = frame[5];
    decoded.param = frame[6];
    decoded.status = frame[7];
    decoded.data.assign(frame.begin() + 8, frame.begin() + static_cast<std::ptrdiff_t>(8 + count));
    return decoded;
}

} // namespace ostrevan::wire::modbus
