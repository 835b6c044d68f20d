#include "wire/FrameCodec.h"
#include "wire/LanDatagram.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ostrevan::sim {
namespace {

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
    EXPECT_EQ(modbus::Crc16(Bytes("123456789")), 0x4B37);
    EXPECT_EQ(modbus::Crc16({}), 0xFFFF);
    // Read holding registers, address 1, register 0, count 1: the textbook frame 01 03 00 00
    // 00 01 84 0A.
    const std::vector<std::uint8_t> frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    EXPECT_TRUE(modbus::CrcOk(frame));
}

TEST(Torlink2Wire, RequestAndReplyRoundTrip) {
    const Request request = SampleRequest();
    const auto frame = torlink2::EncodeRequest(request);
    ASSERT_EQ(frame.size(), torlink2::kRequestLength);
    EXPECT_EQ(frame[0], torlink2::kRequestStart);
    EXPECT_EQ(torlink2::DecodeRequest(frame), request);

    Reply reply;
    reply.status = 22;
    reply.value = 7;
    reply.bytes = {'Q', 'V', '-', '8'};
    const auto replyFrame = torlink2::EncodeReply(3, reply);
    ASSERT_EQ(replyFrame.size(), torlink2::kReplyLength);
    const auto decoded = torlink2::DecodeReply(replyFrame);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->address, 3);
    EXPECT_EQ(decoded->reply, reply);
}

TEST(Torlink2Wire, EveryDamagedByteIsRefused) {
    const auto frame = torlink2::EncodeRequest(SampleRequest());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        auto damaged = frame;
        damaged[i] ^= 0x10;
        EXPECT_FALSE(torlink2::DecodeRequest(damaged).has_value()) << "byte " << i;
    }
    EXPECT_FALSE(torlink2::DecodeRequest(std::span(frame).first(9)).has_value());
    EXPECT_FALSE(torlink2::DecodeReply(frame).has_value()) << "a request is no reply";
}

TEST(ModbusWire, RequestCarriesTheTwelveSlotsThenTheCrcLowByteFirst) {
    const auto frame = modbus::EncodeRequest(SampleRequest());
    const std::vector<std::uint8_t> slots{3, 0x45, 0, 8, 3, 1, 0x40, 0, 0x0F, 0, 0, 0x80};
    ASSERT_EQ(frame.size(), modbus::kRequestLength);
    EXPECT_TRUE(std::equal(slots.begin(), slots.end(), frame.begin()));
    const std::uint16_t crc = modbus::Crc16(slots);
    EXPECT_EQ(frame[12], crc & 0xFF);
    EXPECT_EQ(frame[13], crc >> 8);

    const auto decoded = modbus::DecodeRequest(frame);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->exception, 0);
    EXPECT_EQ(decoded->request, SampleRequest());
}

TEST(ModbusWire, ReplyIsLaidOutAsTheProgramUnpacksIt) {
    Reply reply;
    reply.status = 0;
    reply.bytes = {0xDE, 0xAD, 0xBE, 0xEF};
    const auto frame = modbus::EncodeReply(SampleRequest(), reply);
    ASSERT_EQ(frame.size(), modbus::kReplyLength);
    EXPECT_EQ(frame[2] * 256 + frame[3], 4) << "count in bytes 2 and 3";
    EXPECT_EQ(frame[7], 0) << "status in byte 7";
    EXPECT_EQ(frame[8], 0xDE) << "data from byte 8";
    EXPECT_EQ(frame[11], 0xEF);

    const auto decoded = modbus::DecodeReply(frame);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->command, 1);
    EXPECT_EQ(decoded->param, 0x40);
    EXPECT_EQ(decoded->data, (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST(ModbusWire, ExceptionsForOtherFunctionsAndBadCounts) {
    const auto exception = modbus::EncodeException(5, modbus::kFunction, modbus::kIllegalDataValue);
    ASSERT_EQ(exception.size(), modbus::kExceptionLength);
    EXPECT_EQ(exception[1], 0xC5);
    const auto decoded = modbus::DecodeReply(exception);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->exception, modbus::kIllegalDataValue);

    auto codeZero = modbus::EncodeException(5, modbus::kFunction, 0);
    EXPECT_FALSE(modbus::DecodeReply(codeZero).has_value()) << "no exception has code 0";

    std::vector<std::uint8_t> readRegisters{0x05, 0x03, 0x00, 0x00, 0x00, 0x01};
    modbus::AppendCrc(readRegisters);
    const auto foreign = modbus::DecodeRequest(readRegisters);
    ASSERT_TRUE(foreign.has_value());
    EXPECT_EQ(foreign->exception, modbus::kIllegalFunction);

    auto otherAddress = modbus::EncodeRequest(SampleRequest());
    otherAddress.resize(12);
    otherAddress[4] = 9; // inner address differs from the outer one
    modbus::AppendCrc(otherAddress);
    EXPECT_EQ(modbus::DecodeRequest(otherAddress)->exception, modbus::kIllegalDataValue);

    auto damaged = modbus::EncodeRequest(SampleRequest());
    damaged[6] ^= 1;
    EXPECT_FALSE(modbus::DecodeRequest(damaged).has_value());
}

TEST(ModbusWire, ReplyWhoseCountDisagreesWithItsLengthIsRefused) {
    auto frame = modbus::EncodeReply(SampleRequest(), Reply{});
    frame.resize(frame.size() - 2);
    frame[3] = 5;
    modbus::AppendCrc(frame);
    EXPECT_FALSE(modbus::DecodeReply(frame).has_value());
}

TEST(FrameCodecTable, EachCodecChecksWhatItBuilds) {
    for (Protocol protocol : {Protocol::Torlink2, Protocol::ModbusRtu}) {
        const FrameCodec& codec = CodecFor(protocol);
        EXPECT_EQ(codec.protocol, protocol);
        const auto request = codec.buildRequest(SampleRequest());
        const auto reply = codec.buildReply(SampleRequest(), Reply{0, 0, {1, 2, 3, 4}});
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
    const lan::Datagram datagram{0x1234, 115200, {0xA5, 1, 2}};
    const auto bytes = lan::Encode(datagram);
    ASSERT_EQ(bytes.size(), lan::kHeaderLength + 3);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[3], 0x01); // 115200 = 0x0001C200
    EXPECT_EQ(bytes[4], 0xC2);
    EXPECT_EQ(lan::Decode(bytes), datagram);
    EXPECT_FALSE(lan::Decode(std::span(bytes).first(5)).has_value());
}

} // namespace
} // namespace ostrevan::sim
