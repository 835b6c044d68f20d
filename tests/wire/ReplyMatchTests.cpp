/*
 * Tests ReplyAnswers, which decides whether received bytes answer a sent request, for both
 * Torlink-2 and Modbus RTU. A table of changes to an echo runs through each protocol's codec and
 * checks which echo fields each protocol compares. Further tests check which requests echo an item
 * and how Modbus exception replies are matched against a request's address and function.
 */
#include "wire/FrameCodec.h"
#include "wire/ModbusRtu.h"
#include "wire/ReplyMatch.h"

#include "transaction/Commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrevan::wire {
namespace {

// A read of one item from address 5, with the item number in data bytes 1 and 2.
Request ReadItem(std::uint8_t item) {
    return Request{5, command::kReadItem, 0, {0, item, item, 0, 0}};
}

// One change to an otherwise matching echo, with whether each protocol should still take the reply
// as the answer.
struct EchoCase {
    std::string name;
    std::function<void(Echo&)> change;
    bool torlink2Answers;
    bool modbusAnswers;
};

// Torlink-2: every field of the echo decides on its own. Modbus RTU: the address (and the
// function) alone, whatever the module put in bytes 4 to 6. A reply that differs only in
// what it carries still answers.
TEST(ReplyMatch, AReplyAnswersWhenWhatItsProtocolComparesIsTheRequests) {
    const Request request = ReadItem(52);
    // The same tag builds the request and, unless a case changes it, the echo.
    const std::uint8_t tag = 0x80;
    const std::vector<EchoCase> cases{
        {"the module's own reply", [](Echo&) {}, true, true},
        {"another address", [](Echo& e) { e.address = 6; }, false, false},
        {"an identical request's, earlier", [](Echo& e) { e.tag = 0x7F; }, false, true},
        {"another command", [](Echo& e) { e.command = command::kIdentify; }, false, true},
        {"another param", [](Echo& e) { e.param = 1; }, false, true},
        {"another item", [](Echo& e) { e.item = 63; }, false, true},
    };
    for (Protocol protocol : {Protocol::Torlink2, Protocol::ModbusRtu}) {
        const FrameCodec& codec = CodecFor(protocol);
        const auto sent = codec.buildRequest(request, tag);
        for (const auto& c : cases) {
            // Each case starts from the exact echo of the request and changes a single field.
            Echo echo = EchoOf(request, tag);
            c.change(echo);
            // All replies carry the same payload, so only the echo decides.
            const auto reply = codec.buildReply(echo, Reply{0, 0, {52, 52, 30, 30}});
            const bool answers =
                protocol == Protocol::ModbusRtu ? c.modbusAnswers : c.torlink2Answers;
            EXPECT_EQ(ReplyAnswers(protocol, sent, reply), answers)
                << c.name << (protocol == Protocol::ModbusRtu ? " (Modbus RTU)" : " (Torlink-2)");
        }
        auto damaged = codec.buildReply(EchoOf(request, tag), Reply{});
        damaged[damaged.size() / 2] ^= 1;
        EXPECT_FALSE(ReplyAnswers(protocol, sent, damaged)) << "a reply with a bad checksum";
        EXPECT_FALSE(ReplyAnswers(protocol, sent, sent)) << "the request itself";
    }
}

TEST(ReplyMatch, TheItemIsEchoedForItemRequestsOnly) {
    const Request identify{5, command::kIdentify, 2, {0, 9, 9, 0, 0}};
    // Identify is no item request, so its data byte 1 (9) is not echoed and the item stays 0.
    // Reads and writes echo data byte 1 as the item: 41 and 60.
    EXPECT_EQ(EchoOf(identify, 1).item, 0);
    EXPECT_EQ(EchoOf(ReadItem(41), 1).item, 41);
    const Request write{5, command::kWriteItem, 0, {0, 60, 60, 2, 2}};
    EXPECT_EQ(EchoOf(write, 1).item, 60);
}

TEST(ReplyMatch, ModbusExceptionAnswersOnlyItsAddressAndFunction) {
    const auto sent = modbus::EncodeRequest(ReadItem(52));
    EXPECT_TRUE(
        ReplyAnswers(Protocol::ModbusRtu, sent, modbus::EncodeException(5, modbus::kFunction, 3)));
    EXPECT_FALSE(
        ReplyAnswers(Protocol::ModbusRtu, sent, modbus::EncodeException(6, modbus::kFunction, 3)));
    // The right address with another function (0x03) does not match.
    EXPECT_FALSE(ReplyAnswers(Protocol::ModbusRtu, sent, modbus::EncodeException(5, 0x03, 1)));

    // A request the module cannot take is answered by its exception, never by a reply.
    std::vector<std::uint8_t> readCoils{5, 0x01, 0, 0, 0, 8};
    modbus::AppendCrc(readCoils);
    EXPECT_TRUE(ReplyAnswers(Protocol::ModbusRtu, readCoils, modbus::EncodeException(5, 0x01, 1)));
    // Even from address 5, a normal reply does not answer this request.
    EXPECT_FALSE(ReplyAnswers(Protocol::ModbusRtu, readCoils,
                              modbus::EncodeReply(EchoOf(ReadItem(52), 3), Reply{})));
}

} // namespace
} // namespace ostrevan::wire
