/*
 * Unit tests of Module, driven through Execute with requests made of an address, a command, a
 * Param and five data bytes. Each test builds a Module from default options and configuration at
 * time zero, then checks reply status and bytes, the status register, stored and running settings,
 * and physical outputs. Two parameterised suites cover item writes in and out of range, and the
 * exact request forms the program sends against forms that differ from them in one byte. Time
 * passes only through the millisecond argument given to Execute and PhysicalOutputs.
 */
#include "module/Module.h"

#include "transaction/Commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevan::sim {
namespace {

using namespace std::chrono_literals;

// Address 1 and all-zero data are the defaults. Make checks none of its fields, so it also builds
// the malformed requests below.
Request Make(std::uint8_t command, std::uint8_t param, std::array<std::uint8_t, 5> data = {},
             std::uint8_t address = 1) {
    Request request;
    request.address = address;
    request.command = command;
    request.param = param;
    request.data = data;
    return request;
}

// A read repeats the item number in D2 and D3, and a write also repeats the value in D4 and D5.
// The form suite shows that copies which disagree are refused as malformed.
Request ReadItem(std::uint8_t number) {
    return Make(command::kReadItem, 0, {0, number, number, 0, 0});
}

Request WriteItem(std::uint8_t number, std::uint8_t value) {
    return Make(command::kWriteItem, 0, {0, number, number, value, value});
}

// Spreads the 32-bit output word over D2..D5, lowest byte first; 0x04030201 gives data {0, 1, 2,
// 3, 4}.
Request SetOutputs(std::uint32_t word) {
    return Make(command::kOutputs, command::kSetAllOutputs,
                {0, static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                 static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)});
}

// A restart is an outputs command with Param kRestart, carrying the four-byte code in D2..D5.
Request Restart(std::array<std::uint8_t, 4> code = command::kRestartCode) {
    return Make(command::kOutputs, command::kRestart, {0, code[0], code[1], code[2], code[3]});
}

std::string Text(const Reply& reply) {
    return std::string(reply.bytes.begin(), reply.bytes.end());
}

LineSettings Line(Protocol protocol, std::uint32_t baud, LineParity parity) {
    return LineSettings{protocol, baud, parity};
}

class ModuleTest : public ::testing::Test {
protected:
    Module module{ModuleOptions{}, ModuleConfig{}, 0ms};
};

TEST_F(ModuleTest, IdentifiesItselfInThreeRepliesOfFourCharacters) {
    // The default name is split into four characters each over Param 0 and Param 1, and Param 2
    // gives the version. With the name QV-817A and version 2.10, Param 1 gives 17A followed by a
    // space.
    EXPECT_EQ(Text(module.Execute(Make(command::kIdentify, 0), 0ms)), "QV-8");
    EXPECT_EQ(Text(module.Execute(Make(command::kIdentify, 1), 0ms)), "15A ");
    EXPECT_EQ(Text(module.Execute(Make(command::kIdentify, 2), 0ms)), "3.00");

    Module other(ModuleOptions{"QV-817A ", "2.10", 0}, ModuleConfig{}, 0ms);
    EXPECT_EQ(Text(other.Execute(Make(command::kIdentify, 1), 0ms)), "17A ");
    EXPECT_EQ(Text(other.Execute(Make(command::kIdentify, 2), 0ms)), "2.10");
}

TEST_F(ModuleTest, ReadsEveryItemWithTheProgramsDefaults) {
    struct Case {
        std::uint8_t item;
        std::uint8_t value;
    };
    // Defaults: item 63 reads 1 and item 62 reads 4. Items 60, 59 and 52 read 0, items 32, 35, 38
    // and 41 read 0, and items 34, 37, 40 and 43 read 0xFF.
    const std::vector<Case> cases{{63, 1},    {62, 4},    {60, 0}, {59, 0},    {32, 0},
                                  {35, 0},    {38, 0},    {41, 0}, {34, 0xFF}, {37, 0xFF},
                                  {40, 0xFF}, {43, 0xFF}, {52, 0}};
    for (const auto& c : cases) {
        const Reply reply = module.Execute(ReadItem(c.item), 0ms);
        EXPECT_EQ(reply.status, 0) << int{c.item};
        EXPECT_EQ(reply.bytes[2], c.value) << "item " << int{c.item} << " in reply slot 2 (D4)";
    }
}

// Each row: item, value, expected status of the write; a refused write changes nothing.
struct WriteCase {
    std::uint8_t item;
    std::uint8_t value;
    std::uint8_t status;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << "item " << int{c.item} << " := " << int{c.value};
}

class ModuleWriteTest : public ::testing::TestWithParam<WriteCase> {};

// Reading the item before and after the write shows whether it changed. TakeStoredChange is
// expected true only when an accepted write stored a different value, so writing back the current
// value, as 52 := 0 would, reports false.
TEST_P(ModuleWriteTest, WritesInRangeAndRefusesTheRest) {
    const WriteCase c = GetParam();
    Module module(ModuleOptions{}, ModuleConfig{}, 0ms);
    const Reply before = module.Execute(ReadItem(c.item), 0ms);
    const Reply written = module.Execute(WriteItem(c.item, c.value), 0ms);
    EXPECT_EQ(written.status, c.status);
    const Reply after = module.Execute(ReadItem(c.item), 0ms);
    EXPECT_EQ(after.status, before.status);
    if (c.status == 0) {
        EXPECT_EQ(after.bytes[2], c.value);
        EXPECT_EQ(module.TakeStoredChange(), c.value != before.bytes[2]);
    } else {
        EXPECT_EQ(after.bytes, before.bytes) << "a refused write changes nothing";
        EXPECT_FALSE(module.TakeStoredChange());
    }
}

// Ranges accepted here: item 62 takes 0..8, item 60 takes 0..2, item 59 takes 0..1, and the other
// items take any byte. Item 33 sits among the output items and 0 and 64 lie outside them, and all
// three are unknown.
INSTANTIATE_TEST_SUITE_P(
    Items, ModuleWriteTest,
    ::testing::Values(WriteCase{63, 0, 0}, WriteCase{63, 255, 0}, WriteCase{62, 0, 0},
                      WriteCase{62, 8, 0}, WriteCase{62, 9, modstatus::kValueOutOfRange},
                      WriteCase{60, 2, 0}, WriteCase{60, 3, modstatus::kValueOutOfRange},
                      WriteCase{59, 1, 0}, WriteCase{59, 2, modstatus::kValueOutOfRange},
                      WriteCase{41, 0x80, 0}, WriteCase{34, 0x01, 0}, WriteCase{52, 255, 0},
                      WriteCase{52, 1, 0}, WriteCase{33, 1, modstatus::kUnknownItem},
                      WriteCase{64, 1, modstatus::kUnknownItem},
                      WriteCase{0, 1, modstatus::kUnknownItem}));

TEST_F(ModuleTest, RefusesUnknownCommandsAndItems) {
    EXPECT_EQ(module.Execute(Make(0x99, 0), 0ms).status, modstatus::kUnknownCommand);
    EXPECT_EQ(module.Execute(ReadItem(99), 0ms).status, modstatus::kUnknownItem);
}

// Each row: a request and the status the module answers it with. The first rows carry the
// bytes the program sends and are served; every other row differs from them in one byte.
struct FormCase {
    const char* name;
    Request request;
    std::uint8_t status;
};

void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.name;
}

class ModuleFormTest : public ::testing::TestWithParam<FormCase> {};

// A served row checks only its status. A refused row must return exactly an empty Reply with that
// status, and must leave the status register, stored settings and outputs as they are on a fresh
// Module.
TEST_P(ModuleFormTest, ServesTheProgramsBytesAndRefusesAnyOtherWithoutActing) {
    const FormCase& c = GetParam();
    Module module(ModuleOptions{}, ModuleConfig{}, 0ms);
    const Reply reply = module.Execute(c.request, 0ms);
    EXPECT_EQ(reply.status, c.status);
    if (c.status == modstatus::kOk) {
        return;
    }
    EXPECT_EQ(reply, Reply{.status = c.status}) << "a refusal carries no data";
    const Module untouched(ModuleOptions{}, ModuleConfig{}, 0ms);
    EXPECT_EQ(module.StatusRegister(), untouched.StatusRegister());
    EXPECT_EQ(module.Stored(), untouched.Stored());
    EXPECT_EQ(module.PhysicalOutputs(0ms), untouched.PhysicalOutputs(0ms));
}

// In the rows below, kBad marks a wrong Param or a nonzero unused data byte, and kTorn marks
// copies of the item number or value that disagree.
constexpr auto kBad = modstatus::kBadDataBytes;
constexpr auto kTorn = modstatus::kMalformed;
constexpr std::uint8_t kItem = item::kValidityTime;
const auto& kCode = command::kRestartCode;

// The last argument names each instantiated test after its row, so a failure report names the
// altered byte.
INSTANTIATE_TEST_SUITE_P(
    Requests, ModuleFormTest,
    ::testing::Values(
        FormCase{"IdentifyName", Make(command::kIdentify, 0), 0},
        FormCase{"IdentifyVersion", Make(command::kIdentify, 2), 0},
        FormCase{"ReadItem", ReadItem(kItem), 0}, FormCase{"WriteItem", WriteItem(kItem, 30), 0},
        FormCase{"SetOutputs", SetOutputs(0x04030201), 0}, FormCase{"Restart", Restart(), 0},
        FormCase{"ReadStatus", Make(command::kReadStatus, 0), 0},
        FormCase{"ClearStatus", Make(command::kClearStatus, 0), 0},
        FormCase{"IdentifyParam3", Make(command::kIdentify, 3), kBad},
        FormCase{"IdentifyD1", Make(command::kIdentify, 0, {1, 0, 0, 0, 0}), kBad},
        FormCase{"IdentifyD5", Make(command::kIdentify, 1, {0, 0, 0, 0, 1}), kBad},
        FormCase{"ReadParam", Make(command::kReadItem, 1, {0, kItem, kItem, 0, 0}), kBad},
        FormCase{"ReadD1", Make(command::kReadItem, 0, {1, kItem, kItem, 0, 0}), kBad},
        FormCase{"ReadD4", Make(command::kReadItem, 0, {0, kItem, kItem, 30, 0}), kBad},
        FormCase{"ReadD5", Make(command::kReadItem, 0, {0, kItem, kItem, 0, 30}), kBad},
        FormCase{"ReadD3", Make(command::kReadItem, 0, {0, kItem, 0, 0, 0}), kTorn},
        FormCase{"WriteParam", Make(command::kWriteItem, 1, {0, kItem, kItem, 30, 30}), kBad},
        FormCase{"WriteD1", Make(command::kWriteItem, 0, {1, kItem, kItem, 30, 30}), kBad},
        FormCase{"WriteD3", Make(command::kWriteItem, 0, {0, kItem, 63, 30, 30}), kTorn},
        FormCase{"WriteD5", Make(command::kWriteItem, 0, {0, kItem, kItem, 30, 0}), kTorn},
        FormCase{"OutputsParam", Make(command::kOutputs, 0x41, {0, 1, 2, 3, 4}), kBad},
        FormCase{"OutputsD1", Make(command::kOutputs, command::kSetAllOutputs, {1, 1, 2, 3, 4}),
                 kBad},
        FormCase{
            "RestartD1",
            Make(command::kOutputs, command::kRestart, {1, kCode[0], kCode[1], kCode[2], kCode[3]}),
            kBad},
        FormCase{"ReadStatusParam", Make(command::kReadStatus, 1), kBad},
        FormCase{"ReadStatusD3", Make(command::kReadStatus, 0, {0, 0, 1, 0, 0}), kBad},
        FormCase{"ClearStatusParam", Make(command::kClearStatus, 1), kBad},
        FormCase{"ClearStatusD1", Make(command::kClearStatus, 0, {1, 0, 0, 0, 0}), kBad},
        FormCase{"ClearStatusD5", Make(command::kClearStatus, 0, {0, 0, 0, 0, 1}), kBad}),
    [](const auto& c) { return std::string(c.param.name); });

// With firmware 2.10, writing 1 to item 59 is refused with kNotSupported, while 0 is still
// accepted. Item 52 is still stored and read back.
TEST(ModuleFirmware, BelowThreeHundredRefusesModbusButKeepsTheValidityTime) {
    Module old(ModuleOptions{"QV-815A ", "2.10", 0}, ModuleConfig{}, 0ms);
    EXPECT_EQ(old.Execute(WriteItem(59, 1), 0ms).status, modstatus::kNotSupported);
    EXPECT_EQ(old.Execute(WriteItem(59, 0), 0ms).status, 0);
    EXPECT_EQ(old.Execute(WriteItem(52, 30), 0ms).status, 0);
    EXPECT_EQ(old.Execute(ReadItem(52), 0ms).bytes[2], 30);
}

// Writes to items 63 and 62 change the stored settings at once, so a read-back shows 7. Hears
// keeps using the running settings until a successful Restart. In this test, baud code 4 is heard
// at 9600 and code 6 at 38400.
TEST_F(ModuleTest, CommunicationWritesTakeEffectOnlyAtTheRestart) {
    const LineSettings old = Line(Protocol::Torlink2, 9600, LineParity::None);
    ASSERT_TRUE(module.Hears(old, 1));
    module.Execute(WriteItem(63, 7), 0ms);
    module.Execute(WriteItem(62, 6), 0ms);
    // Still answering at the old address and rate, and reading back the new values.
    EXPECT_TRUE(module.Hears(old, 1));
    EXPECT_FALSE(module.Hears(Line(Protocol::Torlink2, 38400, LineParity::None), 7));
    EXPECT_EQ(module.Execute(ReadItem(63), 0ms).bytes[2], 7);

    EXPECT_EQ(module.Execute(Restart(), 0ms).status, 0);
    EXPECT_FALSE(module.Hears(old, 1));
    EXPECT_TRUE(module.Hears(Line(Protocol::Torlink2, 38400, LineParity::None), 7));
}

// Flipping the last byte of the code makes the restart fail. The running address stays 1, and the
// register, cleared just before, stays zero, so no RST bit is set.
TEST_F(ModuleTest, WrongRestartCodeIsRefusedAndRestartsNothing) {
    module.Execute(WriteItem(63, 9), 0ms);
    module.Execute(Make(command::kClearStatus, 0), 0ms);
    auto code = command::kRestartCode;
    code[3] ^= 0xFF;
    EXPECT_EQ(module.Execute(Restart(code), 0ms).status, modstatus::kWrongRestartCode);
    EXPECT_EQ(module.Active().Address, 1);
    EXPECT_EQ(module.StatusRegister(), 0u);
}

// With negation off for DOUT0..7, written and physical bits agree. After Restart the low byte
// returns to the initial value 0x05, and the register, cleared before, holds only RST.
TEST_F(ModuleTest, RestartReturnsOutputsToTheirInitialStateAndSetsRst) {
    module.Execute(WriteItem(34, 0), 0ms); // no negation on DOUT0..7
    module.Execute(WriteItem(32, 0x05), 0ms);
    module.Execute(SetOutputs(0xF0), 0ms);
    EXPECT_EQ(module.PhysicalOutputs(0ms) & 0xFF, 0xF0u);
    module.Execute(Make(command::kClearStatus, 0), 0ms);
    module.Execute(Restart(), 1s);
    EXPECT_EQ(module.PhysicalOutputs(1s) & 0xFF, 0x05u);
    EXPECT_EQ(module.StatusRegister(), statusbit::kRST);
}

TEST_F(ModuleTest, PhysicalOutputIsTheWrittenBitNegatedWhereTheNegationBitIsSet) {
    // By default every output is negated: the initial state 0 drives every output high.
    EXPECT_EQ(module.PhysicalOutputs(0ms), 0xFFFFFFFFu);
    // Trace: item 37 at 0x00 un-negates only DOUT8..15. Writing 0x101 gives bit 0 a physical 0
    // because it stays negated, and bit 8 a physical 1. Every other bit is written 0 and inverted
    // except bits 9..15, which makes 0xFFFF01FE.
    module.Execute(WriteItem(37, 0x00), 0ms); // DOUT8..15 not negated
    const Reply reply = module.Execute(SetOutputs(0x00000101), 0ms);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(module.PhysicalOutputs(0ms), 0xFFFF01FEu);
}

// Item 52 at 3 holds a write for 3 s. A write at 10 s still shows at 12999 ms, and at exactly 13 s
// the initial value 0x80 is back. The write at 20 s starts a new 3 s.
TEST_F(ModuleTest, OutputsFallBackToInitialStateOnceTheValidityTimeHasPassed) {
    module.Execute(WriteItem(34, 0), 0ms);
    module.Execute(WriteItem(32, 0x80), 0ms);
    module.Execute(WriteItem(52, 3), 0ms);
    module.Execute(SetOutputs(0x01), 10s);
    EXPECT_EQ(module.PhysicalOutputs(12999ms) & 0xFF, 0x01u);
    EXPECT_EQ(module.PhysicalOutputs(13s) & 0xFF, 0x80u);
    // A new write holds again for the whole time.
    module.Execute(SetOutputs(0x02), 20s);
    EXPECT_EQ(module.PhysicalOutputs(22s) & 0xFF, 0x02u);
}

// The default item 52 of 0 never expires, so the written bit is still driven a day later.
TEST_F(ModuleTest, ValidityTimeZeroKeepsTheOutputsForever) {
    module.Execute(WriteItem(34, 0), 0ms);
    module.Execute(SetOutputs(0x01), 0ms);
    EXPECT_EQ(module.PhysicalOutputs(std::chrono::hours(24)) & 0xFF, 0x01u);
}

TEST_F(ModuleTest, StatusRegisterReadsLowestByteFirstAndClears) {
    // Bit 31 comes back as 0x80 in byte 3, so byte 0 holds the lowest bits. PWR, set since power
    // up, joins FN and ERR24 there. After the clear, all four bytes read zero.
    module.SetStatusBits(statusbit::kFN | statusbit::kERR24 | (1u << 31));
    const Reply read = module.Execute(Make(command::kReadStatus, 0), 0ms);
    EXPECT_EQ(read.bytes[0], statusbit::kPWR | statusbit::kFN | statusbit::kERR24);
    EXPECT_EQ(read.bytes[3], 0x80);
    EXPECT_EQ(module.Execute(Make(command::kClearStatus, 0), 0ms).status, 0);
    EXPECT_EQ(module.Execute(Make(command::kReadStatus, 0), 0ms).bytes,
              (std::array<std::uint8_t, 4>{}));
}

TEST_F(ModuleTest, PowerUpSetsPwrAndTheOptionsExtraBits) {
    EXPECT_EQ(module.StatusRegister(), statusbit::kPWR);
    // The third option field is ORed into the register alongside PWR at power up.
    Module faulty(ModuleOptions{"QV-815A ", "3.00", statusbit::kPRF}, ModuleConfig{}, 0ms);
    EXPECT_EQ(faulty.StatusRegister(), statusbit::kPWR | statusbit::kPRF);
}

// The configuration is protocol 1, baud code 5, parity 1 and address 3, and the module is heard as
// Modbus RTU at 19200 with odd parity. Each refused line changes just one of protocol, rate,
// parity and address.
TEST(ModuleHearing, OnlyItsOwnProtocolAddressRateAndParity) {
    ModuleConfig modbus;
    modbus.Protocol = 1;
    modbus.BaudCode = 5;
    modbus.Parity = 1; // odd
    modbus.Address = 3;
    Module module(ModuleOptions{}, modbus, 0ms);
    EXPECT_TRUE(module.Hears(Line(Protocol::ModbusRtu, 19200, LineParity::Odd), 3));
    EXPECT_FALSE(module.Hears(Line(Protocol::Torlink2, 19200, LineParity::Odd), 3));
    EXPECT_FALSE(module.Hears(Line(Protocol::ModbusRtu, 9600, LineParity::Odd), 3));
    EXPECT_FALSE(module.Hears(Line(Protocol::ModbusRtu, 19200, LineParity::Even), 3));
    EXPECT_FALSE(module.Hears(Line(Protocol::ModbusRtu, 19200, LineParity::Odd), 4));

    // Torlink-2 lines carry no parity whatever item 60 holds.
    Module torlink(ModuleOptions{}, ModuleConfig{}, 0ms);
    // A Torlink-2 line is heard only without parity.
    EXPECT_TRUE(torlink.Hears(Line(Protocol::Torlink2, 9600, LineParity::None), 1));
    EXPECT_FALSE(torlink.Hears(Line(Protocol::Torlink2, 9600, LineParity::Even), 1));
}

TEST(ModuleHearing, RunningSettingsGivenAtPowerUpWinOverTheStoredOnes) {
    ModuleConfig stored;
    stored.Address = 9;
    ModuleConfig running;
    running.Address = 2;
    // The fourth constructor argument gives the running settings, so the module answers at address
    // 2 while Stored still reports 9.
    Module module(ModuleOptions{}, stored, 0ms, running);
    EXPECT_TRUE(module.Hears(Line(Protocol::Torlink2, 9600, LineParity::None), 2));
    EXPECT_EQ(module.Stored().Address, 9);
}

TEST_F(ModuleTest, FaultsForceAStatusAndCorruptAReadBack) {
    // A rule with no key, count 0 and no + refuses every ReadStatus with 42. corruptReadBack on
    // item 63 makes a read return one more than the stored value: the 10 written is read as 11,
    // while Stored keeps 10.
    module.Faults().refusals.Add(FaultRule{command::kReadStatus, {}, 0, false, 42});
    EXPECT_EQ(module.Execute(Make(command::kReadStatus, 0), 0ms).status, 42);
    EXPECT_EQ(module.Execute(Make(command::kReadStatus, 0), 0ms).status, 42) << "every one";
    module.Faults().corruptReadBack.insert(63);
    module.Execute(WriteItem(63, 10), 0ms);
    EXPECT_EQ(module.Execute(ReadItem(63), 0ms).bytes[2], 11);
    EXPECT_EQ(module.Stored().Address, 10);
}

} // namespace
} // namespace ostrevan::sim
