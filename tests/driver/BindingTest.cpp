// The driver binding against the recording fakes that lie beside this executable.
#include "driver/KXDxxx.h"
#include "driver/ParamText.h"

#include "FakeDriverTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevan {
namespace {

using Args = std::vector<std::int64_t>;

// Copies the integer arguments the fake recorded for one call.
Args ArgsOf(const FakeCall& call) {
    return Args(call.Args, call.Args + call.ArgCount);
}

using Binding = fake::FakeDriverTest;

// Filled with 0x5A so a test can tell whether anything wrote into the text. A fresh `Scribbled()`
// is the untouched reference.
TextBuffer Scribbled() {
    TextBuffer text;
    text.fill(0x5A);
    return text;
}

// How a library's init receives its arguments. `kValue` gets the handle slot and `params[0]`,
// `kHandleOnly` gets the handle slot alone, and `kRecord` gets the handle slot plus a copy of the
// whole parameter block and its text.
enum Form { kValue, kHandleOnly, kRecord };

struct TypeCase {
    std::uint8_t Type;
    const char* Base;
    Form Init;
    // When true, `SetConfig` receives the fifth argument as well.
    bool Modbus;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.Base;
}

class EachType : public Binding, public ::testing::WithParamInterface<TypeCase> {};

// Opens, configures and closes a connection of each type, checking which file answers and
// the form in which each operation receives its arguments.
TEST_P(EachType, OpensConfiguresAndClosesThroughItsOwnLibrary) {
    const TypeCase& c = GetParam();
    const std::string address = "127.0.0.1";
    DriverParamBlock params{};
    params[0] = 300;
    params[1] = 5000;
    params[2] = 1000;
    params[3] = c.Type == 4 ? 4 : 2;
    if (c.Type == 4) {
        // Only type 4 gets the address packed into the block. Its recorded init text must equal
        // that address, while type 6 records an empty text.
        PackParamText(params.data(), address.c_str());
    }
    // The fake hands back `0x1234` as the handle and 7 from `SetConfig`. Its done step writes 0
    // into the handle, which is why `handle` must read 0 afterwards.
    fake::Script().InitHandle = 0x1234;
    fake::Script().SetConfigResult = 7;
    fake::Script().DoneHandle = 0;

    std::uint32_t handle = 0;
    ASSERT_EQ(DriverInit(c.Type, handle, params), 0);
    EXPECT_EQ(handle, 0x1234u);
    EXPECT_EQ(DriverSetConfig(c.Type, handle, 9600, 500, 2, 1), 7);
    EXPECT_EQ(DriverDone(c.Type, handle), 0);
    EXPECT_EQ(handle, 0u);

    const std::vector<FakeCall> calls = fake::Calls();
    ASSERT_EQ(calls.size(), 3u);
    for (const FakeCall& call : calls) {
        EXPECT_STREQ(call.Library, c.Base);
    }
    const FakeCall& init = calls[0];
    ASSERT_EQ(init.Operation, kFakeInit);
    switch (c.Init) {
    case kValue:
        EXPECT_EQ(ArgsOf(init), (Args{0, 300}));
        break;
    case kHandleOnly:
        EXPECT_EQ(ArgsOf(init), (Args{0}));
        break;
    case kRecord:
        EXPECT_EQ(ArgsOf(init), (Args{0}));
        // The slots the library saw must match the block while lying at another address.
        EXPECT_NE(init.SlotAddress, params.data()) << "the library reads a copy";
        EXPECT_TRUE(std::equal(params.begin(), params.end(), init.Slots));
        EXPECT_EQ(init.Text, c.Type == 4 ? address : std::string());
        break;
    }
    ASSERT_EQ(calls[1].Operation, kFakeSetConfig);
    EXPECT_EQ(ArgsOf(calls[1]),
              c.Modbus ? (Args{0x1234, 9600, 500, 2, 1}) : (Args{0x1234, 9600, 500, 2}));
    ASSERT_EQ(calls[2].Operation, kFakeDone);
    EXPECT_EQ(ArgsOf(calls[2]), (Args{0x1234}));
    // Each library is loaded once by init and unloaded once by done.
    EXPECT_EQ(fake::Events(), (std::vector<std::string>{std::string("load ") + c.Base,
                                                        std::string("unload ") + c.Base}));
}

// Only type 5 is the Modbus library, so only it receives `SetConfig`'s fifth argument.
INSTANTIATE_TEST_SUITE_P(Types, EachType,
                         ::testing::Values(TypeCase{0, "KXDCOM", kValue, false},
                                           TypeCase{1, "KXD204", kValue, false},
                                           TypeCase{2, "KXD310", kHandleOnly, false},
                                           TypeCase{3, "KXD320", kHandleOnly, false},
                                           TypeCase{4, "KXD330", kRecord, false},
                                           TypeCase{5, "KXDMCOM", kValue, true},
                                           TypeCase{6, "KXD340Q", kRecord, false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.Base); });

// An unknown type returns 10 from every entry and leaves `handle` and the text untouched. No
// library is loaded and no operation is called.
TEST_F(Binding, TypeAboveSixLoadsNothingAndLeavesTheTextAlone) {
    std::uint32_t handle = 5;
    EXPECT_EQ(DriverInit(7, handle, DriverParamBlock{}), 10);
    EXPECT_EQ(handle, 5u);
    TextBuffer text = Scribbled();
    EXPECT_EQ(ErrorText(7, 10, text), 10);
    EXPECT_EQ(text, Scribbled());
    EXPECT_TRUE(fake::Events().empty());
    EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(Binding, TypeAboveSixOrAnotherFormReachesNoOperation) {
    std::uint32_t handle = Open(5); // the Modbus library: no Torlink-2 references
    RequestBuffer request{};
    ReplyBuffer reply{};
    std::int32_t status = 0;
    std::int32_t value = 0;
    TextBuffer text = Scribbled();
    // Types 7 and 255 are unknown. Type 0 is a different library from the Modbus one that
    // `Open(5)` left loaded, so every entry refuses with 10.
    for (const std::uint8_t type : {std::uint8_t{7}, std::uint8_t{255}}) {
        EXPECT_EQ(DriverSetConfig(type, handle, 9600, 500, 2, 0), 10);
        EXPECT_EQ(DriverSend(type, handle, request, reply, status, value), 10);
        EXPECT_EQ(ErrorText(type, 3, text), 10);
        EXPECT_EQ(DriverDone(type, handle), 10);
    }
    EXPECT_EQ(DriverSetConfig(0, handle, 9600, 500, 2, 0), 10);
    EXPECT_EQ(DriverSend(0, handle, request, reply, status, value), 10);
    EXPECT_EQ(text, Scribbled());
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(fake::Events().empty()) << "the library stays loaded";
}

// After `DriverDone` every entry returns 10. Done reaches the library once and the library is
// unloaded once.
TEST_F(Binding, NothingIsReachedOrUnloadedTwiceAfterDriverDone) {
    std::uint32_t handle = Open(5);
    EXPECT_EQ(DriverDone(5, handle), 0);
    RequestBuffer request{};
    ReplyBuffer reply{};
    std::int32_t status = 0;
    std::int32_t value = 0;
    TextBuffer text = Scribbled();
    EXPECT_EQ(DriverSetConfig(5, handle, 9600, 500, 2, 0), 10);
    EXPECT_EQ(DriverSend(5, handle, request, reply, status, value), 10);
    EXPECT_EQ(ErrorText(5, 3, text), 10);
    EXPECT_EQ(DriverDone(5, handle), 10);
    EXPECT_EQ(text, Scribbled());
    EXPECT_EQ(fake::CallsOf(kFakeDone).size(), 1u);
    EXPECT_EQ(fake::Events(), (std::vector<std::string>{"unload KXDMCOM"}));
}

// The library is unloaded whatever Done returns, both 0 and 5. Done's result and the handle it
// writes are passed back to the caller.
TEST_F(Binding, DriverDoneUnloadsWhateverDoneReturns) {
    for (const std::int32_t doneResult : {0, 5}) {
        std::uint32_t handle = Open(2);
        fake::Script().DoneResult = doneResult;
        fake::Script().DoneHandle = 77;
        EXPECT_EQ(DriverDone(2, handle), doneResult);
        EXPECT_EQ(handle, 77u);
        EXPECT_EQ(fake::Events(), (std::vector<std::string>{"unload KXD310"}));
    }
}

// A failed init leaves the library loaded so its Error operation can still word the code. The next
// init, even of another type, first unloads it and then loads its own library.
TEST_F(Binding, FailedInitKeepsTheLibraryForItsTextUntilTheNextInit) {
    fake::Script().InitResult = 7;
    std::uint32_t handle = 0;
    EXPECT_EQ(DriverInit(0, handle, DriverParamBlock{}), 7);
    TextBuffer text = Scribbled();
    ErrorText(0, 7, text);
    EXPECT_EQ(BufferToString(text), "KXDCOM chyba 7");
    EXPECT_EQ(fake::Events(), (std::vector<std::string>{"load KXDCOM"}));

    fake::Script().InitResult = 0;
    EXPECT_EQ(DriverInit(1, handle, DriverParamBlock{}), 0);
    EXPECT_EQ(fake::Events(),
              (std::vector<std::string>{"load KXDCOM", "unload KXDCOM", "load KXD204"}));
}

TEST_F(Binding, LibraryWordsCodesBelowOneHundred) {
    Open(0);
    fake::Script().ErrorResult = 42;
    // Codes 0 to 99 go to the library's Error with the code as the only argument. Its result, 42
    // here, is returned as it is.
    for (const std::uint32_t code : {0u, 9u, 10u, 99u}) {
        TextBuffer text = Scribbled();
        EXPECT_EQ(ErrorText(0, code, text), 42);
        EXPECT_EQ(BufferToString(text), "KXDCOM chyba " + std::to_string(code));
        EXPECT_EQ(ArgsOf(fake::CallsOf(kFakeError).back()), (Args{code}));
    }
}

struct CodeText {
    std::uint32_t Code;
    const char* Text;
};

// Codes 100+type and 110+type are worded without a library, for each of the seven libraries in
// type order. Codes 107–109, 117 and larger codes up to `0xFFFFFFFF` fall into the unknown text.
const CodeText kSystemTexts[] = {
    {100, "chyba inicializace knihovny KXDCOM.DLL"},
    {101, "chyba inicializace knihovny KXD204.DLL"},
    {102, "chyba inicializace knihovny KXD310.DLL"},
    {103, "chyba inicializace knihovny KXD320.DLL"},
    {104, "chyba inicializace knihovny KXD330.DLL"},
    {105, "chyba inicializace knihovny KXDMCOM.DLL"},
    {106, "chyba inicializace knihovny KXD340Q.DLL"},
    {110, "chybná knihovna KXDCOM.DLL"},
    {111, "chybná knihovna KXD204.DLL"},
    {112, "chybná knihovna KXD310.DLL"},
    {113, "chybná knihovna KXD320.DLL"},
    {114, "chybná knihovna KXD330.DLL"},
    {115, "chybná knihovna KXDMCOM.DLL"},
    {116, "chybná knihovna KXD340Q.DLL"},
    {107, "neznámý chybový kód"},
    {108, "neznámý chybový kód"},
    {109, "neznámý chybový kód"},
    {117, "neznámý chybový kód"},
    {1000, "neznámý chybový kód"},
    {0xFFFFFFFFu, "neznámý chybový kód"},
};

void ExpectSystemTexts(std::uint8_t type) {
    for (const CodeText& c : kSystemTexts) {
        TextBuffer text = Scribbled();
        EXPECT_EQ(ErrorText(type, c.Code, text), 0) << c.Code;
        EXPECT_EQ(BufferToString(text), c.Text) << c.Code << " for type " << int{type};
        // Slot 0 stays 0, and the characters start at slot 1.
        EXPECT_EQ(text[0], 0) << c.Code;
    }
}

TEST_F(Binding, SystemCodesAreWordedWhateverIsLoaded) {
    // Neither an unknown type nor a loaded library changes the system texts. These codes never
    // reach a library's Error.
    for (const std::uint8_t type : {std::uint8_t{0}, std::uint8_t{4}, std::uint8_t{7}}) {
        ExpectSystemTexts(type);
    }
    Open(0);
    ExpectSystemTexts(0);
    ExpectSystemTexts(7);
    EXPECT_TRUE(fake::CallsOf(kFakeError).empty());
}

TEST_F(Binding, SystemTextsTravelInWindows1250) {
    TextBuffer text = Scribbled();
    ErrorText(0, 110, text);
    EXPECT_EQ(text[1], 'c');
    // In "chybná" the letters c, h, y, b and n fill slots 1 to 5, so slot 6 holds á, which is 0xE1
    // in Windows-1250.
    EXPECT_EQ(text[6], 0xE1) << "á";
}

TEST_F(Binding, Torlink2SendPassesTheLibrarysAnswerThrough) {
    const std::uint32_t handle = Open(6);
    fake::Script().SendResult = 7;
    fake::Script().SendStatus = 5;
    fake::Script().SendReplyValue = 6;
    fake::Script().ReplySlots = 4;
    // `0x101` does not fit in a byte. Its arrival unchanged shows the reply slots are copied
    // whole.
    const KxdSlot answer[] = {0x101, 2, 3, 4};
    std::copy(std::begin(answer), std::end(answer), fake::Script().Reply);

    RequestBuffer request{};
    for (int i = 0; i < 8; ++i) {
        request[i] = 10 + i;
    }
    ReplyBuffer reply{};
    std::int32_t status = 0;
    std::int32_t value = 0;
    EXPECT_EQ(DriverSend(6, handle, request, reply, status, value), 7);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(value, 6);
    EXPECT_TRUE(std::equal(std::begin(answer), std::end(answer), reply.begin()));
    const FakeCall send = fake::CallsOf(kFakeSend).at(0);
    EXPECT_EQ(ArgsOf(send), (Args{handle}));
    // Only the handle is passed as an argument. The library sees the first eight request slots.
    EXPECT_TRUE(std::equal(request.begin(), request.begin() + 8, send.Slots));
}

struct ModbusCase {
    const char* Name;
    std::int32_t Indicator;
    std::int32_t Result;
    KxdSlot CountHigh;
    KxdSlot CountLow;
    KxdSlot FrameStatus;
    std::int32_t ExpectStatus;
    // The byte count is `CountHigh`·256 + `CountLow`, capped at 1016. 0xFF,0xFF (65535) is cut to
    // 1016, 3,0xF8 is exactly 1016, and a negative or zero count copies nothing. A nonzero
    // indicator copies nothing and reports status 0. Otherwise the status is the frame's slot 7
    // and the value is the indicator.
    int ExpectCopied; // reply slots taken from frame slots 8, 9, ...
};

void PrintTo(const ModbusCase& c, std::ostream* os) {
    *os << c.Name;
}

class ModbusReply : public Binding, public ::testing::WithParamInterface<ModbusCase> {};

TEST_P(ModbusReply, IsUnpackedIntoStatusValueAndSlots) {
    const ModbusCase& c = GetParam();
    const std::uint32_t handle = Open(5);
    FakeScript& script = fake::Script();
    script.SendResult = c.Result;
    script.ReplyIndicator = c.Indicator;
    script.ReplyCount = 999;
    script.ReplySlots = kKxdBufferSlots;
    for (int i = 0; i < kKxdBufferSlots; ++i) {
        // Each frame slot holds 1000 plus its index, so a copied reply slot i must read 1008+i.
        script.Reply[i] = 1000 + i;
    }
    script.Reply[2] = c.CountHigh;
    script.Reply[3] = c.CountLow;
    script.Reply[7] = c.FrameStatus;

    RequestBuffer request;
    // The 0x55 beyond slot 11 must not reach the library. Slot 12 of its copy reads 0, proving
    // only twelve slots were taken.
    request.fill(0x55);
    for (int i = 0; i < 12; ++i) {
        request[i] = i + 1;
    }
    ReplyBuffer reply;
    // -7 marks reply slots the binding must leave alone.
    reply.fill(-7);
    std::int32_t status = 99;
    std::int32_t value = 99;
    EXPECT_EQ(DriverSend(5, handle, request, reply, status, value), c.Result);
    EXPECT_EQ(status, c.ExpectStatus);
    EXPECT_EQ(value, c.Indicator);
    for (int i = 0; i < kKxdBufferSlots; ++i) {
        const KxdSlot expected = i < c.ExpectCopied ? 1000 + 8 + i : -7;
        ASSERT_EQ(reply[i], expected) << "reply slot " << i;
    }

    // The library reads twelve slots from an area of the binding's own.
    const FakeCall send = fake::CallsOf(kFakeSend).at(0);
    EXPECT_EQ(ArgsOf(send), (Args{handle, 12}));
    EXPECT_NE(send.SlotAddress, request.data());
    EXPECT_TRUE(std::equal(request.begin(), request.begin() + 12, send.Slots));
    EXPECT_EQ(send.Slots[12], 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, ModbusReply,
                         ::testing::Values(ModbusCase{"CountFour", 0, 0, 0, 4, 0, 0, 4},
                                           ModbusCase{"ModuleStatus", 0, 0, 0, 2, 5, 5, 2},
                                           ModbusCase{"ResultBesideData", 0, 4, 0, 3, 0, 0, 3},
                                           ModbusCase{"IndicatorSet", 3, 0, 0, 4, 6, 0, 0},
                                           ModbusCase{"CountCutToTheArea", 0, 0, 0xFF, 0xFF, 0, 0,
                                                      1016},
                                           ModbusCase{"CountJustFits", 0, 0, 3, 0xF8, 0, 0, 1016},
                                           ModbusCase{"CountZero", 0, 0, 0, 0, 0, 0, 0},
                                           ModbusCase{"CountNegative", 0, 0, -1, 0, 0, 0, 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.Name); });

} // namespace
} // namespace ostrevan
