// Transact through the binding into the recording fakes that lie beside this executable.
#include "transaction/Transact.h"

#include "FailingAllocation.h"
#include "FakeDriverTest.h"
#include "support/TransactExchange.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ostrevan {
namespace {

using Bytes = std::array<std::uint8_t, 5>;

// The out values of one Transact, started from recognisable contents.
struct Exchange : testsupport::TransactExchange {
    // Seeds d with recognisable bytes and every reply element with -7, so a test can tell which
    // outputs Transact wrote.
    Exchange() {
        d = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5};
        reply.fill(-7);
    }
};

class TransactTest : public fake::FakeDriverTest {
protected:
    // The fake's script is shared, so every later call in the same test sees this reply until a
    // test changes it.
    static void Answer(std::vector<KxdSlot> slots) {
        fake::Script().ReplySlots = static_cast<std::int32_t>(slots.size());
        std::copy(slots.begin(), slots.end(), fake::Script().Reply);
    }
};

// Type picks the protocol for both Open and Run. Request lists the slots the fake must receive;
// the test pads it with zeros to kFakeMaxSlots.
struct PackingCase {
    const char* Name;
    std::uint8_t Type;
    std::uint8_t Address;
    std::uint8_t Command;
    std::uint8_t Param;
    Bytes Data;
    std::vector<KxdSlot> Request;
};

// Names each case by Name in test output instead of printing its bytes.
void PrintTo(const PackingCase& c, std::ostream* os) {
    *os << c.Name;
}

class Packing : public TransactTest, public ::testing::WithParamInterface<PackingCase> {};

TEST_P(Packing, RequestTakesTheFormOfTheProtocol) {
    const PackingCase& c = GetParam();
    const std::uint32_t handle = Open(c.Type);
    Exchange exchange;
    exchange.d = c.Data;
    exchange.Run(c.Type, handle, c.Address, c.Command, c.Param);

    const std::vector<FakeCall> sends = fake::CallsOf(kFakeSend);
    ASSERT_EQ(sends.size(), 1u);
    // The whole fixed-size slot array is compared, so slots past the protocol's request must stay
    // zero.
    std::vector<KxdSlot> request(sends[0].Slots, sends[0].Slots + kFakeMaxSlots);
    std::vector<KxdSlot> expected = c.Request;
    expected.resize(kFakeMaxSlots, 0);
    EXPECT_EQ(request, expected);
}

// Torlink2, LanConverter and FourPortCard send address, command, param and the five data bytes in
// that order. The Modbus request puts four further slots before the same sequence.
INSTANTIATE_TEST_SUITE_P(
    Protocols, Packing,
    ::testing::Values(
        PackingCase{"Torlink2", 0, 1, 0x65, 0, {0, 0, 0, 0, 0}, {1, 0x65, 0, 0, 0, 0, 0, 0}},
        PackingCase{"ModbusRtu",
                    5,
                    3,
                    1,
                    0x40,
                    {0, 0x0F, 0, 0, 0x80},
                    {3, 0x45, 0, 8, 3, 1, 0x40, 0, 0x0F, 0, 0, 0x80}},
        PackingCase{"LanConverter",
                    4,
                    0xFF,
                    0xC8,
                    2,
                    {1, 2, 3, 4, 0xFF},
                    {0xFF, 0xC8, 2, 1, 2, 3, 4, 0xFF}},
        PackingCase{"FourPortCard", 6, 7, 0x67, 0, {5, 0, 0, 0, 9}, {7, 0x67, 0, 5, 0, 0, 0, 9}}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

// Result, LibraryStatus and ReplyValue are what the fake's send reports; ExpectStatus and
// ExpectData are what Transact must hand back.
struct ReplyCase {
    const char* Name;
    std::int32_t Result;
    std::int32_t LibraryStatus;
    std::int32_t ReplyValue;
    std::uint8_t ExpectStatus;
    Bytes ExpectData;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.Name;
}

class Torlink2Reply : public TransactTest, public ::testing::WithParamInterface<ReplyCase> {};

// On success the data takes the low byte of the reply value 0x1AB and of the slots {0x141, 2, 3,
// 0x1FF}, giving {0xAB, 0x41, 2, 3, 0xFF}. Any failure zeroes the data instead.
TEST_P(Torlink2Reply, GivesStatusByteAndDataOnlyOnFullSuccess) {
    const ReplyCase& c = GetParam();
    const std::uint32_t handle = Open(0);
    fake::Script().SendResult = c.Result;
    fake::Script().SendStatus = c.LibraryStatus;
    fake::Script().SendReplyValue = c.ReplyValue;
    Answer({0x141, 2, 3, 0x1FF});
    Exchange exchange;
    exchange.Run(0, handle, 1, 0x64, 0);
    EXPECT_EQ(exchange.status, c.ExpectStatus);
    EXPECT_EQ(exchange.d, c.ExpectData);
}

// A nonzero result wins over the library status. A status of 256 is reported as 0 yet still counts
// as failure. A result of 0x10A is reported as its low byte, 0x0A.
INSTANTIATE_TEST_SUITE_P(
    Statuses, Torlink2Reply,
    ::testing::Values(ReplyCase{"Success", 0, 0, 0x1AB, 0, {0xAB, 0x41, 2, 3, 0xFF}},
                      ReplyCase{"LibraryStatus", 0, 5, 0x1AB, 5, {0, 0, 0, 0, 0}},
                      ReplyCase{"ResultReplacesStatus", 3, 0, 0x1AB, 3, {0, 0, 0, 0, 0}},
                      ReplyCase{"ResultOverStatus", 4, 5, 0x1AB, 4, {0, 0, 0, 0, 0}},
                      ReplyCase{"StatusAboveAByte", 0, 256, 0x1AB, 0, {0, 0, 0, 0, 0}},
                      ReplyCase{"ResultAboveAByte", 0x10A, 0, 0x1AB, 0x0A, {0, 0, 0, 0, 0}}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

TEST_F(TransactTest, ModbusReplyReachesTheCaller) {
    const std::uint32_t handle = Open(5);
    // Slots 8 to 11 become data bytes 1 to 4, with 0x1F1 cut to 0xF1. Setting slot 7 to 6 then
    // turns the same reply into a failure with status 6.
    Answer({0, 0x45, 0, 4, 0, 0, 0, 0, 0x1F1, 2, 3, 4});
    Exchange exchange;
    exchange.Run(5, handle, 3, 0x64, 0);
    EXPECT_EQ(exchange.status, 0);
    EXPECT_EQ(exchange.d, (Bytes{0, 0xF1, 2, 3, 4}));

    fake::Script().Reply[7] = 6;
    exchange.Run(5, handle, 3, 0x64, 0);
    EXPECT_EQ(exchange.status, 6);
    EXPECT_EQ(exchange.d, (Bytes{0, 0, 0, 0, 0}));
}

// The fake's error indicator alone fails the exchange, and becomes its status.
TEST_F(TransactTest, ModbusErrorIndicatorIsNeverASuccess) {
    const std::uint32_t handle = Open(5);
    Answer({0, 0x45, 0, 4, 0, 0, 0, 0, 1, 2, 3, 4});
    fake::Script().ReplyIndicator = 3; // the library's result stays 0
    Exchange exchange;
    exchange.Run(5, handle, 3, 0x64, 0);
    EXPECT_EQ(exchange.status, 3);
    EXPECT_EQ(exchange.d, (Bytes{0, 0, 0, 0, 0}));
}

TEST_F(TransactTest, NoDriverOperationGivesStatusTen) {
    const std::uint32_t handle = Open(5);
    // Running type 0 or 7 on a handle opened as type 5 gives status 10 and zeroed data, and
    // reaches no send.
    for (const std::uint8_t type : {std::uint8_t{0}, std::uint8_t{7}}) {
        Exchange exchange;
        exchange.Run(type, handle, 1, 0x64, 0);
        EXPECT_EQ(exchange.status, 10);
        EXPECT_EQ(exchange.d, (Bytes{0, 0, 0, 0, 0}));
    }
    EXPECT_TRUE(fake::CallsOf(kFakeSend).empty());
}

// A zero handle returns before writing any output or calling the fake at all.
TEST_F(TransactTest, ZeroHandleDoesNothing) {
    Open(0);
    Exchange exchange;
    const Exchange untouched;
    exchange.Run(0, 0, 1, 0x64, 0);
    EXPECT_EQ(exchange.d, untouched.d);
    EXPECT_EQ(exchange.status, untouched.status);
    EXPECT_EQ(exchange.reply, untouched.reply);
    EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(TransactTest, RequestThatCannotBeAssembledGivesStatusNineAndSendsNothing) {
    const std::uint32_t handle = Open(0);
    Exchange exchange;
    const Exchange untouched;
    {
        // While this guard lives, every operator new throws, so the request cannot be built. The
        // scope ends before the checks below, which may allocate themselves.
        const testsupport::FailingAllocation failing;
        exchange.Run(0, handle, 1, 0x64, 0);
    }
    EXPECT_EQ(exchange.status, 9);
    EXPECT_EQ(exchange.d, untouched.d);
    EXPECT_EQ(exchange.reply, untouched.reply);
    EXPECT_TRUE(fake::Calls().empty());
}

} // namespace
} // namespace ostrevan
