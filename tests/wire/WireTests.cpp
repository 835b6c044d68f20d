/*
 * Checks the wire layer's encoders and decoders against byte sequences the tests spell out
 * themselves. It covers the Modbus CRC, Torlink-2 and Modbus RTU requests and replies in both
 * directions, the refusal of damaged, short or inconsistent frames, the per-protocol codec table,
 * the LAN datagram header and the silence between frames. SampleRequest supplies one request that
 * most tests reuse, and BitwiseCrc gives a second CRC so that expected frames do not depend on the
 * code under test. No test depends on another or shares state with it.
 */
#include "wire/FrameCodec.h"
#include "wire/LanDatagram.h"
#include "wire/LineTiming.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ostrevan::wire {
namespace {

// Used for the ASCII check string "123456789" of the CRC.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The expected frames below are written out from these fields, so changing any of them means
// rewriting the byte lists in the Torlink-2 and Modbus tests.
Request SampleRequest() {
    Request request;
    request.address = 3;
    request.command = 1;
    request.param = 0x40;
    request.data = {0, 0x0F, 0, 0, 0x80};
    return request;
}

// The CRC bit by bit, as the standard describes it, apart from the table the code uses.
std::uint16_t BitwiseCrc(const std::vector<std::uint8_t>& bytes) {
    // Start value 0xFFFF; bits leave at the low end, so the polynomial 0x8005 appears reflected as
    // 0xA001.
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 1) != 0;
            crc >>= 1;
            if (carry) {
                crc ^= 0xA001;
            }
        }
    }
    return crc;
}

struct CrcCase {
    const char* name;
    std::vector<std::uint8_t> body;
    std::uint8_t low;
    std::uint8_t high;
};

TEST(ModbusCrc, FramesEndInTheirCrcLowByteFirst) {
    // The Modbus request frame of SampleRequest without its CRC; its CRC comes from BitwiseCrc and
    // not from a written number.
    const std::vector<std::uint8_t> sample{3, 0x45, 0, 8, 3, 1, 0x40, 0, 0x0F, 0, 0, 0x80};
    const std::uint16_t sampleCrc = BitwiseCrc(sample);
    const std::vector<CrcCase> cases{
        {"read holding registers, the standard's example",
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x01},
         0x84,
         0x0A},
        {"identification at address 3", {3, 0x45, 0, 8, 3, 0xC8, 0, 0, 0, 0, 0, 0}, 0x4A, 0x12},
        {"address 3, Command 1, Param 0x40", sample, static_cast<std::uint8_t>(sampleCrc & 0xFF),
         static_cast<std::uint8_t>(sampleCrc >> 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the table entry first, so a wrong expectation shows up apart from a codec fault;
        // for the first case 0x84 | 0x0A << 8 = 0x0A84.
        EXPECT_EQ(BitwiseCrc(c.body), c.low | c.high << 8) << "the test's own CRC";
        auto frame = c.body;
        modbus::AppendCrc(frame);
        ASSERT_EQ(frame.size(), c.body.size() + 2);
        // Low byte first: the standard's example ends 0x84, 0x0A.
        EXPECT_EQ(frame[frame.size() - 2], c.low);
        EXPECT_EQ(frame.back(), c.high);
        // CrcOk runs over a frame that already carries its two CRC bytes.
        EXPECT_TRUE(modbus::CrcOk(frame));
    }
    EXPECT_EQ(modbus::Crc16(Bytes("123456789")), 0x4B37) << "the published check value";
}

TEST(Torlink2Wire, RequestAndReplyRoundTrip) {
    const Request request = SampleRequest();
    const auto frame = torlink2::EncodeRequest(request, 0x9C);
    // Address, command, param and the five data bytes, then the tag; the frame's first byte is the
    // start marker.
    const std::vector<std::uint8_t> body{3, 1, 0x40, 0, 0x0F, 0, 0, 0x80, 0x9C};
    ASSERT_EQ(frame.size(), torlink2::kRequestLength);
    EXPECT_EQ(frame[0], torlink2::kRequestStart);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), frame.begin() + 1)) << "tag after D5";
    EXPECT_EQ(torlink2::DecodeRequest(frame), (torlink2::TaggedRequest{request, 0x9C}));

    Reply reply;
    reply.status = 22;
    reply.value = 7;
    reply.bytes = {'Q', 'V', '-', '8'};
    // Address 3, tag 0x9C, command 0x66, param 0, item 52.
    const Echo echo{3, 0x9C, 0x66, 0, 52};
    const auto replyFrame = torlink2::EncodeReply(echo, reply);
    ASSERT_EQ(replyFrame.size(), torlink2::kReplyLength);
    // After the start byte the echo fields follow in declaration order, then status, value and the
    // four bytes.
    const std::vector<std::uint8_t> echoed{3, 0x9C, 0x66, 0, 52, 22, 7, 'Q', 'V', '-', '8'};
    EXPECT_TRUE(std::equal(echoed.begin(), echoed.end(), replyFrame.begin() + 1));
    EXPECT_EQ(torlink2::DecodeReply(replyFrame), (torlink2::EchoedReply{echo, reply}));
}

TEST(Torlink2Wire, EveryDamagedByteIsRefused) {
    const auto frame = torlink2::EncodeRequest(SampleRequest(), 1);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        auto damaged = frame;
        // Flipping one bit in each byte in turn, the start marker included, must cost the whole
        // frame.
        damaged[i] ^= 0x10;
        EXPECT_FALSE(torlink2::DecodeRequest(damaged).has_value()) << "byte " << i;
    }
    // Ten bytes is shorter than kRequestLength.
    EXPECT_FALSE(torlink2::DecodeRequest(std::span(frame).first(10)).has_value());
    EXPECT_FALSE(torlink2::DecodeReply(frame).has_value()) << "a request is no reply";
}

TEST(ModbusWire, RequestIsTheTwelveSlotsThenTheCrc) {
    const auto frame = modbus::EncodeRequest(SampleRequest());
    std::vector<std::uint8_t> expected{3, 0x45, 0, 8, 3, 1, 0x40, 0, 0x0F, 0, 0, 0x80};
    const std::uint16_t crc = BitwiseCrc(expected);
    expected.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    expected.push_back(static_cast<std::uint8_t>(crc >> 8));
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(frame.size(), modbus::kRequestLength);

    const auto decoded = modbus::DecodeRequest(frame);
    ASSERT_TRUE(decoded.has_value());
    // An exception of 0 means that the request was taken.
    EXPECT_EQ(decoded->exception, 0);
    EXPECT_EQ(decoded->request, SampleRequest());
}

TEST(ModbusWire, ReplyHasFourBytesAfterTheStatusAndRepeatsAddressCommandAndParam) {
    Request identify;
    identify.address = 3;
    identify.command = 0xC8;
    const auto frame =
        modbus::EncodeReply(EchoOf(identify, 0), Reply{0, 0x11, {'Q', 'V', '-', '8'}});
    std::vector<std::uint8_t> expected{3, 0x45, 0, 4, 3, 0xC8, 0, 0, 0x51, 0x56, 0x2D, 0x38};
    const std::uint16_t crc = BitwiseCrc(expected);
    expected.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    expected.push_back(static_cast<std::uint8_t>(crc >> 8));
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(frame.size(), modbus::kReplyLength);

    const auto decoded = modbus::DecodeReply(frame);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->status, 0);
    EXPECT_EQ(decoded->data, (std::vector<std::uint8_t>{'Q', 'V', '-', '8'}));

    // Any count the frame's length bears out is a reply.
    std::vector<std::uint8_t> longer{3, 0x45, 0, 5, 0, 0, 0, 22, 1, 2, 3, 4, 5};
    modbus::AppendCrc(longer);
    // Count 5: address, command and param are zero, status 22, then the five bytes 1 to 5.
    const auto five = modbus::DecodeReply(longer);
    ASSERT_TRUE(five.has_value());
    EXPECT_EQ(five->status, 22);
    EXPECT_EQ(five->data.size(), 5u);
}

TEST(ModbusWire, ExceptionsForOtherFunctionsAndBadCounts) {
    const auto exception = modbus::EncodeException(5, modbus::kFunction, modbus::kIllegalDataValue);
    ASSERT_EQ(exception.size(), modbus::kExceptionLength);
    // An exception reply sets the high bit of the function: 0x45 | 0x80 = 0xC5.
    EXPECT_EQ(exception[1], 0xC5);
    const auto decoded = modbus::DecodeReply(exception);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->exception, modbus::kIllegalDataValue);

    auto codeZero = modbus::EncodeException(5, modbus::kFunction, 0);
    EXPECT_FALSE(modbus::DecodeReply(codeZero).has_value()) << "no exception has code 0";

    std::vector<std::uint8_t> readRegisters{0x05, 0x03, 0x00, 0x00, 0x00, 0x01};
    modbus::AppendCrc(readRegisters);
    // A standard read of one register at address 5 has a good CRC, so it decodes, but only as
    // kIllegalFunction.
    const auto foreign = modbus::DecodeRequest(readRegisters);
    ASSERT_TRUE(foreign.has_value());
    EXPECT_EQ(foreign->exception, modbus::kIllegalFunction);

    auto ninthByte = modbus::EncodeRequest(SampleRequest());
    // Cuts off the CRC, sets the count to 9 and adds a ninth byte; the new CRC makes the frame
    // whole, so it is answered with an exception and not dropped.
    ninthByte.resize(12);
    ninthByte[3] = 9;
    ninthByte.push_back(0x71);
    modbus::AppendCrc(ninthByte);
    EXPECT_EQ(modbus::DecodeRequest(ninthByte)->exception, modbus::kIllegalDataValue);

    auto otherAddress = modbus::EncodeRequest(SampleRequest());
    otherAddress.resize(12);
    otherAddress[4] = 9; // inner address differs from the outer one
    modbus::AppendCrc(otherAddress);
    EXPECT_EQ(modbus::DecodeRequest(otherAddress)->exception, modbus::kIllegalDataValue);

    auto damaged = modbus::EncodeRequest(SampleRequest());
    damaged[6] ^= 1;
    // With the CRC left as it was, the frame is dropped outright, unlike the well-formed frames
    // above.
    EXPECT_FALSE(modbus::DecodeRequest(damaged).has_value());
}

TEST(ModbusWire, ReplyWhoseCountDisagreesWithItsLengthIsRefused) {
    auto frame = modbus::EncodeReply(EchoOf(SampleRequest(), 1), Reply{});
    frame.resize(frame.size() - 2);
    // The CRC is recomputed, so only the count of 5, which the bytes present do not bear out, can
    // make the decoder refuse the frame.
    frame[3] = 5;
    modbus::AppendCrc(frame);
    EXPECT_FALSE(modbus::DecodeReply(frame).has_value());
}

TEST(FrameCodecTable, EachCodecChecksWhatItBuilds) {
    for (Protocol protocol : {Protocol::Torlink2, Protocol::ModbusRtu}) {
        const FrameCodec& codec = CodecFor(protocol);
        EXPECT_EQ(codec.protocol, protocol);
        const auto request = codec.buildRequest(SampleRequest(), 5);
        const auto reply = codec.buildReply(EchoOf(SampleRequest(), 5), Reply{0, 0, {1, 2, 3, 4}});
        for (const auto& [frame, direction] :
             {std::pair{request, Direction::Request}, std::pair{reply, Direction::Reply}}) {
            // frameLength reads the length from the frame's own bytes; for a whole frame it must
            // match the vector's size.
            EXPECT_EQ(codec.frameLength(frame, direction), frame.size());
            EXPECT_TRUE(codec.checksumOk(frame));
            auto damaged = frame;
            // The last byte belongs to the checksum in both protocols, so flipping it must fail
            // the check.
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
    // The sequence takes bytes 0 and 1, the rate starts at byte 2 (0x00), high byte first.
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[3], 0x01); // 115200 = 0x0001C200
    EXPECT_EQ(bytes[4], 0xC2);
    EXPECT_EQ(lan::Decode(bytes), datagram);
    // Five bytes do not hold a whole header.
    EXPECT_FALSE(lan::Decode(std::span(bytes).first(5)).has_value());
}

} // namespace
} // namespace ostrevan::wire

namespace ostrevan::wire {
namespace {

// 3.5 characters of 11 bits (Modbus RTU) or 10 bits (Torlink-2), rounded up to a microsecond;
// a fixed 1.75 ms above 19200 Bd.
TEST(LineTiming, SilenceIsThreeAndAHalfCharactersAndFixedAbove19200Bd) {
    struct Case {
        std::uint32_t baud;
        Protocol protocol;
        long long micros;
    };
    for (const Case& c :
         {Case{1200, Protocol::ModbusRtu, 32084}, Case{9600, Protocol::ModbusRtu, 4011},
          Case{19200, Protocol::ModbusRtu, 2006}, Case{38400, Protocol::ModbusRtu, 1750},
          Case{115200, Protocol::ModbusRtu, 1750}, Case{600, Protocol::Torlink2, 58334},
          Case{9600, Protocol::Torlink2, 3646}, Case{57600, Protocol::Torlink2, 1750}}) {
        // For example, Modbus at 9600 Bd: 3.5 × 11 / 9600 s = 4010.4 µs, which rounds up to 4011.
        // Torlink-2 at 600 Bd: 35 / 600 s = 58333.3 µs, which rounds up to 58334. 19200 Bd is
        // still computed (2006); 38400 Bd is fixed at 1750.
        EXPECT_EQ(FrameSilence(c.baud, c.protocol).count(), c.micros) << c.baud;
    }
}

} // namespace
} // namespace ostrevan::wire
