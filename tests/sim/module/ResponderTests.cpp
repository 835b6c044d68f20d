/*
 * Checks that a simulated module answers only the frames meant for it. A Torlink2 module with the
 * default configuration and a Modbus module at address 3 each get frames built by the wire
 * encoders, passed to Serve with a line rate and parity, and the reply bytes are decoded back.
 * Identify and ModbusAt build the requests and the configuration the tests share. An empty bytes
 * vector in Served means the module stayed silent, while request and reply say what it understood.
 */
#include "module/Responder.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include "transaction/Commands.h"

#include <gtest/gtest.h>

namespace ostrevan::sim {
namespace {

using namespace std::chrono_literals;

// An identify request to one address with the given param; the data keeps its default.
Request Identify(std::uint8_t address, std::uint8_t param) {
    Request request;
    request.address = address;
    request.command = command::kIdentify;
    request.param = param;
    return request;
}

// The Modbus test serves this configuration at 9600 baud with LineParity::None and expects an
// answer, and with LineParity::Even expects none.
ModuleConfig ModbusAt(std::uint8_t address) {
    ModuleConfig config;
    config.Address = address;
    config.Protocol = 1;
    config.Parity = 2; // none
    return config;
}

// The default configuration answers address 1 in Torlink2 at 9600 baud with no parity, as the
// first Serve shows.
TEST(Responder, Torlink2ModuleAnswersItsOwnFramesOnly) {
    Module module(ModuleOptions{}, ModuleConfig{}, 0ms);
    // Tag 0xE7 goes out with the request and must come back both in served.tag and in the reply's
    // echo.
    const wire::Frame frame{Protocol::Torlink2, torlink2::EncodeRequest(Identify(1, 0), 0xE7)};
    const Served served = Serve(module, frame, 9600, LineParity::None, 0ms);
    const auto reply = torlink2::DecodeReply(served.bytes);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->echo, EchoOf(Identify(1, 0), 0xE7));
    EXPECT_EQ(served.tag, 0xE7);
    EXPECT_EQ(std::string(reply->reply.bytes.begin(), reply->reply.bytes.end()), "QV-8");

    // The same frame at 19200 baud gets no bytes, because the line rate must match the module's.
    EXPECT_TRUE(Serve(module, frame, 19200, LineParity::None, 0ms).bytes.empty());
    const wire::Frame other{Protocol::Torlink2, torlink2::EncodeRequest(Identify(2, 0), 0)};
    // A frame for address 2 is decoded but gets no answer: bytes and reply stay empty while the
    // request is still reported.
    const Served silent = Serve(module, other, 9600, LineParity::None, 0ms);
    EXPECT_TRUE(silent.bytes.empty());
    EXPECT_TRUE(silent.request.has_value()) << "the request is still reported";
    EXPECT_FALSE(silent.reply.has_value());
    // A Modbus frame for the right address is still ignored by a Torlink2 module.
    const wire::Frame modbus{Protocol::ModbusRtu, modbus::EncodeRequest(Identify(1, 0))};
    EXPECT_TRUE(Serve(module, modbus, 9600, LineParity::None, 0ms).bytes.empty());
}

TEST(Responder, ModbusModuleAnswersFunction45AndExceptions) {
    Module module(ModuleOptions{}, ModbusAt(3), 0ms);
    // The encoder is given no tag here, so served.tag must stay empty.
    const wire::Frame frame{Protocol::ModbusRtu, modbus::EncodeRequest(Identify(3, 2))};
    const Served served = Serve(module, frame, 9600, LineParity::None, 0ms);
    EXPECT_FALSE(served.tag.has_value());
    const auto reply = modbus::DecodeReply(served.bytes);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    EXPECT_EQ(std::string(reply->data.begin(), reply->data.end()), "3.00");
    EXPECT_EQ(served.bytes[4], 3) << "address, Command and Param repeated";
    EXPECT_EQ(reply->command, command::kIdentify);
    EXPECT_EQ(reply->param, 2);

    // A count other than 8: one byte more.
    auto wrongCount = modbus::EncodeRequest(Identify(3, 2));
    wrongCount.resize(12);
    wrongCount[3] = 9;
    wrongCount.push_back(0x42);
    // A fresh CRC goes on, so the count is the only thing wrong with the frame.
    modbus::AppendCrc(wrongCount);
    const auto refused = modbus::DecodeReply(
        Serve(module, wire::Frame{Protocol::ModbusRtu, wrongCount}, 9600, LineParity::None, 0ms)
            .bytes);
    ASSERT_TRUE(refused.has_value());
    // 0xC5 is function 0x45 with the exception bit 0x80 set.
    EXPECT_EQ(refused->function, 0xC5);
    EXPECT_EQ(refused->exception, modbus::kIllegalDataValue);

    // Read coils, function 0x01, sent to the module's own address 3.
    std::vector<std::uint8_t> readCoils{3, 0x01, 0, 0, 0, 8};
    modbus::AppendCrc(readCoils);
    const auto exception = modbus::DecodeReply(
        Serve(module, wire::Frame{Protocol::ModbusRtu, readCoils}, 9600, LineParity::None, 0ms)
            .bytes);
    ASSERT_TRUE(exception.has_value());
    // 0x81 is 0x01 with the exception bit set, and the exception code is illegal function.
    EXPECT_EQ(exception->function, 0x81);
    EXPECT_EQ(exception->exception, modbus::kIllegalFunction);

    // Even parity on the line where the module expects none gets no answer at all, not even an
    // exception.
    EXPECT_TRUE(Serve(module, frame, 9600, LineParity::Even, 0ms).bytes.empty());
}

} // namespace
} // namespace ostrevan::sim
