/*
 * Checks the wire encodings against fixed bytes and against each other. It covers the Modbus CRC
 * against known check values, Torlink2 and Modbus RTU requests and replies byte by byte and
 * through a round trip, the refusal of damaged or inconsistent frames, the codec table's length
 * and checksum hooks, and the LAN datagram header. SampleRequest is the request these tests share:
 * address 3, command 1, param 0x40 and five data bytes. The expected byte lists below are that
 * request laid out on the wire.
 */
#include "wire/FrameCodec.h"
#include "wire/LanDatagram.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ostrevan::sim {
namespace {

// The text's characters only, with no terminating zero, so the check value covers exactly nine
// bytes.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

Request SampleRequest() {
    Request request;
    request.address = 3;
    request.command = 1;
    request.param = 0x40;
    request.data = {0, 0x0F, 0, 0, 0x80};
    return request;
}

TEST(ModbusCrc, MatchesThePublishedCheckValues) {
    // 0x4B37 is the CRC-16/MODBUS check value for the nine digits; an empty input leaves the
    // initial register 0xFFFF untouched.
    EXPECT_EQ(modbus::Crc16(Bytes("123456789")), 0x4B37);
    EXPECT_EQ(modbus::Crc16({}), 0xFFFF);
    // Read holding registers, address 1, register 0, count 1: the textbook frame 01 03 00 00
    // 00 01 84 0A.
    const std::vector<std::uint8_t> frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    // CrcOk holds when the last two bytes are the CRC of the rest, low byte first: 84 0A here.
    EXPECT_TRUE(modbus::CrcOk(frame));
}

TEST(Torlink2Wire, RequestAndReplyRoundTrip) {
    const Request request = SampleRequest();
    const auto frame = torlink2::EncodeRequest(request, 0x9C);
    // After the start byte come address, command, param, the five data bytes and then the tag.
    const std::vector<std::uint8_t> body{3, 1, 0x40, 0, 0x0F, 0, 0, 0x80, 0x9C};
    ASSERT_EQ(frame.size(), torlink2::kRequestLength);
    EXPECT_EQ(frame[0], torlink2::kRequestStart);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), frame.begin() + 1)) << "tag after D5";
    EXPECT_EQ(torlink2::DecodeRequest(frame), (torlink2::TaggedRequest{request, 0x9C}));

    Reply reply;
    reply.status = 22;
    reply.value = 7;
    reply.bytes = {'Q', 'V', '-', '8'};
    const Echo echo{3, 0x9C, 0x66, 0, 52};
    const auto replyFrame = torlink2::EncodeReply(echo, reply);
    ASSERT_EQ(replyFrame.size(), torlink2::kReplyLength);
    // After the start byte come the five echo fields in order, then status 22, value 7 and the
    // four reply bytes.
    const std::vector<std::uint8_t> echoed{3, 0x9C, 0x66, 0, 52, 22, 7, 'Q', 'V', '-', '8'};
    EXPECT_TRUE(std::equal(echoed.begin(), echoed.end(), replyFrame.begin() + 1));
    EXPECT_EQ(torlink2::DecodeReply(replyFrame), (torlink2::EchoedReply{echo, reply}));
}

TEST(Torlink2Wire, EveryDamagedByteIsRefused) {
    const auto frame = torlink2::EncodeRequest(SampleRequest(), 1);
    // Flipping bit 4 of each byte in turn, the start byte and the tag included, must make every
    // position fail to decode.
    for (std::size_t i = 0; i < frame.size(); ++i) {
        auto damaged = frame;
        damaged[i] ^= 0x10;
        EXPECT_FALSE(torlink2::DecodeRequest(damaged).has_value()) << "byte " << i;
    }
    // The first ten bytes, fewer than kRequestLength, are refused too.
    EXPECT_FALSE(torlink2::DecodeRequest(std::span(frame).first(10)).has_value());
    EXPECT_FALSE(torlink2::DecodeReply(frame).has_value()) << "a request is no reply";
}

TEST(ModbusWire, RequestCarriesTheTwelveSlotsCountingTheTagThenTheCrcLowByteFirst) {
    const auto frame = modbus::EncodeRequest(SampleRequest(), 0x71);
    // Address 3, function 0x45 and a two-byte count of 9 (the eight request bytes plus the tag)
    // come first. Then follow inner address 3, command 1, param 0x40, the five data bytes and tag
    // 0x71: 13 bytes before the CRC.
    const std::vector<std::uint8_t> bytes{3, 0x45, 0, 9, 3, 1, 0x40, 0, 0x0F, 0, 0, 0x80, 0x71};
    ASSERT_EQ(frame.size(), modbus::kRequestLength);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), frame.begin()));
    const std::uint16_t crc = modbus::Crc16(bytes);
    // CRC low byte at 13 and high byte at 14, which makes the frame 15 bytes.
    EXPECT_EQ(frame[13], crc & 0xFF);
    EXPECT_EQ(frame[14], crc >> 8);

    const auto decoded = modbus::DecodeRequest(frame);
    ASSERT_TRUE(decoded.has_value());
    // Exception 0 means the request was accepted as it stands.
    EXPECT_EQ(decoded->exception, 0);
    EXPECT_EQ(decoded->request, SampleRequest());
    EXPECT_EQ(decoded->tag, 0x71);
}

TEST(ModbusWire, ReplyIsLaidOutAsTheProgramUnpacksIt) {
    Reply reply;
    reply.status = 0;
    reply.bytes = {0xDE, 0xAD, 0xBE, 0xEF};
    const Echo echo{3, 0x71, 0x66, 0, 52};
    const auto frame = modbus::EncodeReply(echo, reply);
    ASSERT_EQ(frame.size(), modbus::kReplyLength);
    // Count 6 covers the bytes from 8 on: four data bytes, the item and the tag.
    EXPECT_EQ(frame[2] * 256 + frame[3], 6) << "count in bytes 2 and 3";
    EXPECT_EQ(frame[7], 0) << "status in byte 7";
    EXPECT_EQ(frame[8], 0xDE) << "the program's four data bytes from byte 8";
    EXPECT_EQ(frame[11], 0xEF);
    EXPECT_EQ(frame[12], 52) << "then the item";
    EXPECT_EQ(frame[13], 0x71) << "and the tag";

    const auto decoded = modbus::DecodeReply(frame);
    ASSERT_TRUE(decoded.has_value());
    // Command and param come from the header, and data holds all six counted bytes, so EchoIn can
    // rebuild the whole Echo from item 52 and tag 0x71 at its end.
    EXPECT_EQ(decoded->command, 0x66);
    EXPECT_EQ(decoded->param, 0);
    EXPECT_EQ(decoded->data, (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 52, 0x71}));
    EXPECT_EQ(modbus::EchoIn(*decoded), echo);
}

TEST(ModbusWire, ExceptionsForOtherFunctionsAndBadCounts) {
    // Byte 1 becomes 0xC5, the function 0x45 with bit 0x80 set, which marks a Modbus exception
    // reply.
    const auto exception = modbus::EncodeException(5, modbus::kFunction, modbus::kIllegalDataValue);
    ASSERT_EQ(exception.size(), modbus::kExceptionLength);
    EXPECT_EQ(exception[1], 0xC5);
    const auto decoded = modbus::DecodeReply(exception);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->exception, modbus::kIllegalDataValue);

    auto codeZero = modbus::EncodeException(5, modbus::kFunction, 0);
    EXPECT_FALSE(modbus::DecodeReply(codeZero).has_value()) << "no exception has code 0";

    // Function 3 is decoded rather than dropped, so that the module can answer it with an
    // illegal-function exception.
    std::vector<std::uint8_t> readRegisters{0x05, 0x03, 0x00, 0x00, 0x00, 0x01};
    modbus::AppendCrc(readRegisters);
    const auto foreign = modbus::DecodeRequest(readRegisters);
    ASSERT_TRUE(foreign.has_value());
    EXPECT_EQ(foreign->exception, modbus::kIllegalFunction);

    auto oldCount = modbus::EncodeRequest(SampleRequest(), 1);
    oldCount.resize(12); // the program's eight bytes, no tag
    // A count of 8 with the tag cut off is not dropped but answered with illegal data value.
    oldCount[3] = 8;
    modbus::AppendCrc(oldCount);
    EXPECT_EQ(modbus::DecodeRequest(oldCount)->exception, modbus::kIllegalDataValue);

    auto otherAddress = modbus::EncodeRequest(SampleRequest(), 1);
    // Cutting to 13 bytes drops the old CRC, so the new CRC covers the changed inner address.
    otherAddress.resize(13);
    otherAddress[4] = 9; // inner address differs from the outer one
    modbus::AppendCrc(otherAddress);
    EXPECT_EQ(modbus::DecodeRequest(otherAddress)->exception, modbus::kIllegalDataValue);

    auto damaged = modbus::EncodeRequest(SampleRequest(), 1);
    // Damage with no new CRC makes DecodeRequest return nothing, unlike the exceptions above,
    // which decode with a code set.
    damaged[6] ^= 1;
    EXPECT_FALSE(modbus::DecodeRequest(damaged).has_value());
}

TEST(ModbusWire, ReplyWhoseCountDisagreesWithItsLengthIsRefused) {
    // The CRC is cut off and the count set to 5 while six data bytes remain; the reply is refused
    // even with a fresh CRC.
    auto frame = modbus::EncodeReply(EchoOf(SampleRequest(), 1), Reply{});
    frame.resize(frame.size() - 2);
    frame[3] = 5;
    modbus::AppendCrc(frame);
    EXPECT_FALSE(modbus::DecodeReply(frame).has_value());
}

TEST(FrameCodecTable, EachCodecChecksWhatItBuilds) {
    // Each frame a codec builds, request or reply, must measure its own length and pass its
    // checksum, and flipping the lowest bit of its final byte must fail it.
    for (Protocol protocol : {Protocol::Torlink2, Protocol::ModbusRtu}) {
        const FrameCodec& codec = CodecFor(protocol);
        EXPECT_EQ(codec.protocol, protocol);
        const auto request = codec.buildRequest(SampleRequest(), 5);
        const auto reply = codec.buildReply(EchoOf(SampleRequest(), 5), Reply{0, 0, {1, 2, 3, 4}});
        for (const auto& [frame, direction] :
             {std::pair{request, Direction::Request}, std::pair{reply, Direction::Reply}}) {
            EXPECT_EQ(codec.frameLength(frame, direction), frame.size());
            EXPECT_TRUE(codec.checksumOk(frame));
            auto damaged = frame;
            damaged.back() ^= 1;
            EXPECT_FALSE(codec.checksumOk(damaged));
        }
    }
}

TEST(LanDatagram, HeaderCarriesSequenceAndRateBigEndian) {
    // Sequence 0x1234 and rate 115200, then three payload bytes after the header.
    const lan::Datagram datagram{0x1234, 115200, {0xA5, 1, 2}};
    const auto bytes = lan::Encode(datagram);
    ASSERT_EQ(bytes.size(), lan::kHeaderLength + 3);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[3], 0x01); // 115200 = 0x0001C200
    EXPECT_EQ(bytes[4], 0xC2);
    EXPECT_EQ(lan::Decode(bytes), datagram);
    // Five bytes cannot hold the two-byte sequence and four-byte rate, so decoding fails.
    EXPECT_FALSE(lan::Decode(std::span(bytes).first(5)).has_value());
}

} // namespace
} // namespace ostrevan::sim
