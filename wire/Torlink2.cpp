/*
 * Encodes and decodes Torlink-2 request and reply frames. Encoders lay the fields out in a vector,
 * and Seal appends the checksum. Decoders accept a frame only after Sealed confirms its exact
 * length, start byte and checksum, then read fields at fixed offsets.
 */
#include "wire/Torlink2.h"

namespace ostrevan::wire::torlink2 {

namespace {

std::vector<std::uint8_t> Seal(std::vector<std::uint8_t> frame) {
    // The start byte is left out of the sum.
    frame.push_back(Checksum(std::span(frame).subspan(1)));
    return frame;
}

bool Sealed(std::span<const std::uint8_t> frame, std::size_t length, std::uint8_t start) {
    // The size test comes first, so frame[0] and frame[length - 1] are read only within range.
    return frame.size() == length && frame[0] == start &&
           Checksum(frame.subspan(1, length - 2)) == frame[length - 1];
}

} // namespace

std::uint8_t Checksum(std::span<const std::uint8_t> body) {
    unsigned sum = 0;
    for (std::uint8_t byte : body) {
        sum += byte;
    }
    // For example, body 01 02 03 sums to 6, giving 0xFA. A sum of 0 modulo 256 gives 0x100, which
    // the cast turns into 0.
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

std::vector<std::uint8_t> EncodeRequest(const Request& request, std::uint8_t tag) {
    std::vector<std::uint8_t> frame{kRequestStart, request.address, request.command, request.param};
    frame.insert(frame.end(), request.data.begin(), request.data.end());
    frame.push_back(tag);
    return Seal(std::move(frame));
}

std::optional<TaggedRequest> DecodeRequest(std::span<const std::uint8_t> frame) {
    if (!Sealed(frame, kRequestLength, kRequestStart)) {
        return std::nullopt;
    }
    TaggedRequest decoded;
    Request& request = decoded.request;
    request.address = frame[1];
    request.command = frame[2];
    request.param = frame[3];
    for (std::size_t i = 0; i < request.data.size(); ++i) {
        request.data[i] = frame[4 + i];
    }
    // The tag follows D1 to D5, and byte 10 is the checksum.
    decoded.tag = frame[9];
    return decoded;
}

std::vector<std::uint8_t> EncodeReply(const Echo& echo, const Reply& reply) {
    std::vector<std::uint8_t> frame{kReplyStart, echo.address, echo.tag,     echo.command,
                                    echo.param,  echo.item,    reply.status, reply.value};
    frame.insert(frame.end(), reply.bytes.begin(), reply.bytes.end());
    return Seal(std::move(frame));
}

std::optional<EchoedReply> DecodeReply(std::span<const std::uint8_t> frame) {
    if (!Sealed(frame, kReplyLength, kReplyStart)) {
        return std::nullopt;
    }
    EchoedReply decoded;
    // Braces fill Echo's members in declaration order. This gives back the fields EncodeReply
    // wrote only while those members are declared as address, tag, command, param, item.
    decoded.echo = Echo{frame[1], frame[2], frame[3], frame[4], frame[5]};
    decoded.reply.status = frame[6];
    decoded.reply.value = frame[7];
    for (std::size_t i = 0; i < decoded.reply.bytes.size(); ++i) {
        decoded.reply.bytes[i] = frame[8 + i];
    }
    return decoded;
}

} // namespace ostrevan::wire::torlink2
