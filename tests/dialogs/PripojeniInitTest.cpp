// Initialising a connection ("Inicializace připojení") against the recording fakes: what
// each outcome leaves in the program data, which driver calls it made in which order, what
// Panel1 showed, and how the operator's texts are read.
#include "PripojeniFixture.h"

#include "driver/ParamText.h"
#include "text/Cp1250.h"

#include <functional>

namespace ostrevan::dialogtest {
namespace {

// Ends in three spaces; the module name is appended directly after them.
const std::string kConnectedText = "Připojení úspěšně inicializováno. Připojen modul   ";
// Painted to Panel1 before the first driver call, in every row that gets that far.
const std::string kProgress = "Probíhá inicializace připojení";

// One row of the outcome table, on the standard COM port with the stored defaults.
struct Outcome {
    const char* Name;
    // Runs after Open and before the expected record is copied. It may script the fakes, change
    // replies or operate controls.
    std::function<void(PripojeniTest&)> Arrange;
    std::string Panel;
    // The expected driver calls, in order, as Describe writes them.
    std::vector<std::string> Calls;
    std::function<void(TData&)> Changes; // applied to the record as it was before
};

// Names a failing parameter by its row name.
void PrintTo(const Outcome& row, std::ostream* out) {
    *out << row.Name;
}

// A successful _Init and _SetConfig, each followed by an _Error query that returns 0.
const std::vector<std::string> kOpened{"KXDCOM_Init", "KXDCOM_Error 0", "KXDCOM_SetConfig",
                                       "KXDCOM_Error 0"};

// Appends the calls specific to a row after the opening calls.
std::vector<std::string> Opened(std::vector<std::string> more) {
    std::vector<std::string> calls = kOpened;
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// What every attempt that reached the driver stores for the standard COM port 1.
void ChosenComPort(TData& data) {
    // Edit2 shows the stored port 3, and the handler reads it back into both ComPort and parameter
    // slot 0.
    data.InterfaceType = 0;
    data.ComPort = 3;
    // Cleared first so that every slot except slot 0 ends at zero.
    data.DriverParams = {};
    data.DriverParams[0] = 3;
}

// Built once on first use and kept for the instantiation below.
const std::vector<Outcome>& Outcomes() {
    static const std::vector<Outcome> rows{
        {"InputRefused",
         [](PripojeniTest& t) {
             // An empty IP address text is refused before any driver call.
             t.ChooseInterface(4);
             t.form->Edit2->UserEdit("");
         },
         "Neplatná IP adresa",
         {},
         [](TData& data) {
             // The chosen type and an emptied parameter block are stored even though the address
             // is refused.
             data.InterfaceType = 4;
             data.DriverParams = {};
         }},
        {"NoInterfaceSelected",
         [](PripojeniTest& t) { t.form->ComboBox2->SetItemIndex(-1); },
         "Neznámý typ rozhraní",
         {},
         [](TData& data) {
             // List position -1 stored in the eight-bit type becomes 255.
             data.InterfaceType = 255;
             data.DriverParams = {};
         }},
        {"InitFailed",
         [](PripojeniTest&) { fake::Script().InitResult = 7; },
         "Chyba inicializace připojení - KXDCOM chyba 7",
         {"KXDCOM_Init", "KXDCOM_Error 7"},
         [](TData& data) {
             ChosenComPort(data);
             // A failed _Init is followed by no _Done, so the stale handle 0x77 stays in the
             // record.
             data.Connected = 0;
         }},
        {"ConfigurationFailed",
         [](PripojeniTest&) { fake::Script().SetConfigResult = 8; },
         "Chyba inicializace připojení - KXDCOM chyba 8",
         {"KXDCOM_Init", "KXDCOM_Error 0", "KXDCOM_SetConfig", "KXDCOM_Error 8", "KXDCOM_Done"},
         [](TData& data) {
             ChosenComPort(data);
             data.Handle = 0x0D0E; // what _Done left in the variable
             data.Connected = 0;
         }},
        {"FirstIdentificationFailed", [](PripojeniTest& t) { t.replies[0].Status = 5; },
         "KXDCOM chyba 5", Opened({"KXDCOM_Send 0", "KXDCOM_Error 5", "KXDCOM_Done"}),
         [](TData& data) {
             // Connected is not changed here, so it keeps its earlier value. The stale name and
             // firmware also stay; only the handle takes what _Done returned.
             ChosenComPort(data);
             data.Handle = 0x0D0E;
         }},
        {"SecondIdentificationFailed", [](PripojeniTest& t) { t.replies[1].Status = 6; },
         "KXDCOM chyba 6",
         Opened(
             {"KXDCOM_Send 0", "KXDCOM_Error 0", "KXDCOM_Send 1", "KXDCOM_Error 6", "KXDCOM_Done"}),
         [](TData& data) {
             ChosenComPort(data);
             data.Handle = 0x0D0E;
         }},
        {"ThirdIdentificationFailed", [](PripojeniTest& t) { t.replies[2].Status = 1; },
         "KXDCOM chyba 1",
         Opened({"KXDCOM_Send 0", "KXDCOM_Error 0", "KXDCOM_Send 1", "KXDCOM_Error 0",
                 "KXDCOM_Send 2", "KXDCOM_Error 1", "KXDCOM_Done"}),
         [](TData& data) {
             ChosenComPort(data);
             data.Handle = 0x0D0E;
         }},
        {"Success",
         [](PripojeniTest& t) {
             // Edit1 "5" becomes ModuleAddress 5, and list position 5 becomes 19200 Bd.
             t.form->Edit1->UserEdit("5");
             t.form->ComboBox1->UserSelect(5);
         },
         kConnectedText + "ABCDEFGH v.1.25",
         Opened({"KXDCOM_Send 0", "KXDCOM_Error 0", "KXDCOM_Send 1", "KXDCOM_Error 0",
                 "KXDCOM_Send 2", "KXDCOM_Error 0"}),
         [](TData& data) {
             ChosenComPort(data);
             data.Connected = 1;
             data.Handle = 0x1234;
             // The three replies joined: "ABCD" + "EFGH" + " v." + "1.25".
             data.ModuleName = "ABCDEFGH v.1.25";
             // The version "1.25" read without its point gives 125.
             data.FirmwareVersion = 125;
             data.ModuleAddress = 5;
             data.BaudRate = 19200;
             // Stored as 1 before Open; ComboBox3 shows position 1, and the handler writes that
             // position back.
             data.Parity = 1;
             data.StatusText = "V pořádku";
         }},
    };
    return rows;
}

class PripojeniOutcome : public PripojeniTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(PripojeniOutcome, LeavesTheRecordAndMakesTheDriverCallsOfItsRow) {
    // The trace of an earlier connection: a stale handle and the last module's identity.
    data.Handle = 0x77;
    data.ModuleName = "QV-815A  v.3.00";
    data.FirmwareVersion = 300;
    data.Parity = 1;
    data.ComPort = 3;
    Open();
    // Whatever _Done returns ends up in the record's Handle, as the rows expecting 0x0D0E show.
    fake::Script().DoneHandle = 0x0D0E;
    GetParam().Arrange(*this);
    // Copied after Arrange, so the row's Changes describe only what pressing the button does.
    TData expected = data;
    GetParam().Changes(expected);

    Press();

    EXPECT_EQ(Panel(), GetParam().Panel);
    EXPECT_EQ(CallNames(), GetParam().Calls);
    EXPECT_EQ(data, expected);
    // The progress text reaches the screen before the first driver call blocks the thread;
    // on success the result is painted too, since no message runs until the handler ends.
    std::vector<std::string> painted{kProgress};
    // The result is painted only on success; failure texts reach Panel1 without an explicit
    // repaint.
    if (data.Connected != 0) {
        painted.push_back(GetParam().Panel);
    }
    EXPECT_EQ(Panel1Paints(), painted);
    if (!paintsAtCall.empty()) {
        // Exactly one Panel1 repaint, the progress text, has been made when the first driver call
        // arrives.
        EXPECT_EQ(paintsAtCall.front(), 1u);
    }
}

// Names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Rows, PripojeniOutcome, ::testing::ValuesIn(Outcomes()),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(PripojeniTest, IdentificationRequestsGoToTheTypedAddressWithCommandC8) {
    Open();
    form->Edit1->UserEdit("7");
    Press();
    const auto sends = fake::CallsOf(kFakeSend);
    ASSERT_EQ(sends.size(), 3u);
    for (int param = 0; param < 3; ++param) {
        const FakeCall& send = sends[static_cast<std::size_t>(param)];
        EXPECT_EQ(send.Args[0], 0x1234) << "the handle _Init returned";
        const std::vector<KxdSlot> request(send.Slots, send.Slots + 8);
        // Slot 0 is the typed address 7, slot 1 the command 0xC8, and slot 2 the request number 0
        // to 2; the remaining slots are zero.
        EXPECT_EQ(request, (std::vector<KxdSlot>{7, 0xC8, param, 0, 0, 0, 0, 0}));
    }
}

// Only the low byte is kept: "300" gives 300 - 256 = 44 and "-1" gives 255. The text "  $1F" is
// read as hex and gives 31, while "abc" and an empty text give 0. Edit1 then shows the byte in
// decimal.
TEST_F(PripojeniTest, AddressTextIsCutToItsLowByteAndWrittenBack) {
    const std::vector<std::tuple<const char*, std::uint8_t>> texts{
        {"300", 44}, {"abc", 0}, {"  $1F", 31}, {"-1", 255}, {"", 0}};
    for (const auto& [typed, address] : texts) {
        SCOPED_TRACE(typed);
        // The fakes are reset each round because recorded calls accumulate and the checks read the
        // first send.
        fake::Reset();
        Open();
        form->Edit1->UserEdit(typed);
        Press();
        EXPECT_EQ(form->Edit1->Text(), std::to_string(address));
        ASSERT_FALSE(fake::CallsOf(kFakeSend).empty());
        EXPECT_EQ(fake::CallsOf(kFakeSend).front().Slots[0], address);
        EXPECT_EQ(data.ModuleAddress, address);
    }
}

// The text is read as hex even without the h, so "300" gives 0x300. The texts "12345", "xyzh" and
// "čřžh" give 0x300 as well, and the field is shown again in uppercase hex with an h.
TEST_F(PripojeniTest, IsaBaseAddressTextsAndWhatTheDriverReceives) {
    const std::vector<std::tuple<const char*, std::uint16_t, const char*>> texts{
        {"2a0h", 0x2A0, "2A0h"}, {"300", 0x300, "300h"}, {"12345", 0x300, "300h"},
        {"xyzh", 0x300, "300h"}, {"0ffx", 0xFF, "0FFh"}, {"čřžh", 0x300, "300h"}};
    for (const auto& [typed, base, shown] : texts) {
        SCOPED_TRACE(typed);
        fake::Reset();
        data.InterfaceType = 1;
        Open();
        form->Edit2->UserEdit(typed);
        Press();
        EXPECT_EQ(form->Edit2->Text(), shown);
        EXPECT_EQ(data.IsaBaseAddress, base);
        EXPECT_EQ(data.DriverParams[0], base);
        const auto inits = fake::CallsOf(kFakeInit);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(std::string(inits[0].Library), "KXD204");
        EXPECT_EQ(inits[0].Args[1], base) << "slot 0 passed by value";
    }
}

// The driver gets 16 bits and the record 8. "300" sends 300 and stores 44, "65538" wraps to 2, and
// "abc" gives 1. Edit2 shows the 16-bit value.
TEST_F(PripojeniTest, ComPortTextGivesTheDriverSixteenBitsAndTheRecordEight) {
    const std::vector<std::tuple<int, const char*, int, std::uint8_t>> texts{
        {0, "300", 300, 44}, {0, "abc", 1, 1}, {5, "65538", 2, 2}, {5, "4", 4, 4}};
    for (const auto& [type, typed, port, stored] : texts) {
        SCOPED_TRACE(typed);
        fake::Reset();
        data.InterfaceType = static_cast<std::uint8_t>(type);
        Open();
        form->Edit2->UserEdit(typed);
        Press();
        EXPECT_EQ(form->Edit2->Text(), std::to_string(port));
        EXPECT_EQ(data.ComPort, stored);
        const auto inits = fake::CallsOf(kFakeInit);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0].Args[1], port);
    }
}

// A time-out of 500 or 999 is stored and sent as 1000, while 65535 passes unchanged. Slots 1 to 3
// carry the port, the time-out and IP version 4.
TEST_F(PripojeniTest, LanConverterGetsItsRecordWithTheAddressTextWhereTheRecordKeepsIt) {
    struct Accepted {
        const char* Port;
        const char* Timeout;
        std::uint32_t UdpPort;
        std::uint32_t UdpTimeout; // a time-out below 1000 is raised to 1000
    };
    for (const Accepted& row :
         {Accepted{"40123", "500", 40123, 1000}, Accepted{"0", "999", 0, 1000},
          Accepted{"1", "1000", 1, 1000}, Accepted{"65535", "65535", 65535, 65535}}) {
        SCOPED_TRACE(std::string(row.Port) + " / " + row.Timeout);
        // Each successful round leaves a connection open, and TearDown closes only the last one,
        // so earlier ones are closed here before the fakes are reset.
        if (ConnectionUsable(data)) {
            DriverDone(data.InterfaceType, data.Handle);
        }
        fake::Reset();
        ResetData(&data);
        data.InterfaceType = 4;
        Open();
        form->Edit2->UserEdit("127.0.0.1");
        form->Edit3->UserEdit(row.Port);
        form->Edit4->UserEdit(row.Timeout);
        Press();

        EXPECT_EQ(data.UdpTimeout, row.UdpTimeout);
        EXPECT_EQ(data.UdpPort, row.UdpPort);
        EXPECT_EQ(data.IpVersion, 4);
        const auto inits = fake::CallsOf(kFakeInit);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(std::string(inits[0].Library), "KXD330");
        EXPECT_STREQ(inits[0].Text, "127.0.0.1");
        EXPECT_EQ(inits[0].Slots[1], static_cast<std::int32_t>(row.UdpPort));
        EXPECT_EQ(inits[0].Slots[2], static_cast<std::int32_t>(row.UdpTimeout));
        EXPECT_EQ(inits[0].Slots[3], 4);
        // The library may keep reading the text for as long as the connection lasts.
        EXPECT_EQ(UnpackParamText(data.DriverParams.data()), data.IpAddress.c_str());
        // Every accepted port and time-out pair leads to a completed connection.
        EXPECT_EQ(data.Connected, 1);
    }
}

// The IP address is stored before the port is checked, and the port before the time-out. A
// trailing space, a negative number or anything past 65535 is refused, and an empty time-out is
// refused too.
TEST_F(PripojeniTest, LanConverterRefusesPortAndTimeOutAfterStoringWhatCameBefore) {
    struct Refusal {
        const char* Port;
        const char* Timeout;
        const char* Panel;
    };
    for (const Refusal& refusal :
         {Refusal{"70000", "2000", "Neplatný UDP port"}, Refusal{"-1", "2000", "Neplatný UDP port"},
          Refusal{"65536", "2000", "Neplatný UDP port"},
          Refusal{"5001 ", "2000", "Neplatný UDP port"},
          Refusal{"5001", "65536", "Neplatný UDP timeout"},
          Refusal{"5001", "-5", "Neplatný UDP timeout"},
          Refusal{"5001", "", "Neplatný UDP timeout"}}) {
        SCOPED_TRACE(std::string(refusal.Port) + " / " + refusal.Timeout);
        // The fakes are not reset between rounds, because no round reaches the driver, as the
        // empty call list checks.
        ResetData(&data);
        data.InterfaceType = 4;
        Open();
        form->Edit2->UserEdit("127.0.0.2");
        form->Edit3->UserEdit(refusal.Port);
        form->Edit4->UserEdit(refusal.Timeout);
        Press();
        EXPECT_EQ(Panel(), refusal.Panel);
        EXPECT_EQ(data.IpAddress, "127.0.0.2");
        // A refused port keeps the value ResetData left, 5000 here; a refused time-out comes after
        // the accepted port 5001 was stored.
        EXPECT_EQ(data.UdpPort, std::string(refusal.Panel) == "Neplatný UDP port" ? 5000u : 5001u);
        // The port rows also type "2000" as the time-out, so 2000 holds whether or not the
        // time-out was read.
        EXPECT_EQ(data.UdpTimeout, 2000u);
        // The parameter block stays all zero when the input is refused.
        EXPECT_EQ(data.DriverParams, DriverParamBlock{});
        EXPECT_TRUE(CallNames().empty());
    }
}

// The channel is the list position, cut to 16 bits: a stored channel outside 0..3 selects
// nothing when the dialog opens, and an initialisation then sends position -1 as 65535.
TEST_F(PripojeniTest, QuadCardChannelGoesToSlotThree) {
    struct Channel {
        std::int32_t Stored;
        int Chosen; // -1: the operator leaves the list as the dialog opened it
        int Shown;
        std::int32_t Sent;
    };
    // For example, a stored 65538 selects nothing, so 65535 is sent. A stored 9 also selects
    // nothing, but choosing position 1 then sends 1.
    for (const Channel& row : {Channel{0, 2, 0, 2}, Channel{3, -1, 3, 3}, Channel{4, -1, -1, 65535},
                               Channel{7, -1, -1, 65535}, Channel{-1, -1, -1, 65535},
                               Channel{65536 + 2, -1, -1, 65535}, Channel{9, 1, -1, 1}}) {
        SCOPED_TRACE("stored " + std::to_string(row.Stored) + ", chosen " +
                     std::to_string(row.Chosen));
        // Closes the previous round's open connection before the fakes and record are reset.
        if (ConnectionUsable(data)) {
            DriverDone(data.InterfaceType, data.Handle);
        }
        fake::Reset();
        ResetData(&data);
        data.InterfaceType = 6;
        data.EuartIndex = row.Stored;
        Open();
        EXPECT_EQ(form->ComboBox4->ItemIndex(), row.Shown);
        if (row.Chosen >= 0) {
            form->ComboBox4->UserSelect(row.Chosen);
        }
        Press();
        EXPECT_EQ(data.EuartIndex, row.Sent);
        // The channel goes in slot 3 and the other slots are zero.
        EXPECT_EQ(data.DriverParams, (DriverParamBlock{0, 0, 0, row.Sent}));
        const auto inits = fake::CallsOf(kFakeInit);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(std::string(inits[0].Library), "KXD340Q");
        EXPECT_EQ(inits[0].Slots[3], row.Sent);
    }
}

// Only Modbus, type 5, sends a fifth argument, the parity code: position 0 gives 1, position 1
// gives 2 and position 2 gives 0. Rate position 0 gives 600 Bd with a 1000 ms time-out.
TEST_F(PripojeniTest, RateAndParityReachSetConfigAsTheDriversCodes) {
    struct Case {
        int Type;
        int Rate;
        int Parity;
        std::vector<std::int64_t> Args; // handle, rate, time-out, constant[, parity code]
    };
    for (const Case& c :
         {Case{5, 0, 1, {0x1234, 600, 1000, 2, 2}}, Case{5, 4, 2, {0x1234, 9600, 500, 2, 0}},
          Case{5, 8, 0, {0x1234, 115200, 500, 2, 1}}, Case{0, 1, 0, {0x1234, 1200, 1000, 2}}}) {
        // Packs type, rate and parity into one number, so 501 is Modbus, 600 Bd, "lichá".
        SCOPED_TRACE(c.Type * 100 + c.Rate * 10 + c.Parity);
        fake::Reset();
        data.InterfaceType = static_cast<std::uint8_t>(c.Type);
        Open();
        form->ComboBox1->UserSelect(c.Rate);
        form->ComboBox3->UserSelect(c.Parity);
        Press();
        const auto configs = fake::CallsOf(kFakeSetConfig);
        ASSERT_EQ(configs.size(), 1u);
        EXPECT_EQ(std::vector<std::int64_t>(configs[0].Args, configs[0].Args + configs[0].ArgCount),
                  c.Args);
        // The record keeps the rate in Bd, not the list position.
        EXPECT_EQ(data.BaudRate, c.Args[1]);
        EXPECT_EQ(data.Parity, c.Parity) << "the list position, not the code";
        EXPECT_EQ(data.ModuleName, "ABCDEFGH v.1.25") << "Modbus replies unpacked as well";
    }
}

// Zero bytes and byte 0x8A stay in the name as characters. The name is 4 + 4 + 3 + 4 = 15
// characters; the expected std::string is 16 bytes because one of its characters takes two.
TEST_F(PripojeniTest, ModuleNameKeepsEveryByteAsACharacter) {
    replies[0].Bytes = {'Q', 0, '-', '8'};
    replies[1].Bytes = {'1', '5', 0x8A, 0};
    replies[2].Bytes = {'3', '.', '0', '0'};
    Open();
    Press();
    const std::string name = data.ModuleName;
    EXPECT_EQ(name, std::string("Q\0-815Š\0 v.3.00", 16));
    EXPECT_EQ(text::EncodeCp1250(name).size(), 15u) << "fifteen characters, code 0 included";
    EXPECT_EQ(Panel(), kConnectedText + name);
    // "3.00" gives 300.
    EXPECT_EQ(data.FirmwareVersion, 300);
}

// As the rows show, characters 0, 2 and 3 must all be digits and form the number, while character
// 1 is not checked, so "9999" gives 999. Any other character there gives 0, yet the connection
// still succeeds.
TEST_F(PripojeniTest, FirmwareVersionFromTheVersionCharacters) {
    const std::vector<std::pair<std::array<std::uint8_t, 4>, std::uint16_t>> versions{
        {{'1', '.', '2', '5'}, 125},
        {{'1', '.', '2', 'x'}, 0},
        {{'3', '.', '0', '0'}, 300},
        {{'0', '.', '0', '9'}, 9},
        {{'9', '9', '9', '9'}, 999},
        {{' ', '.', '1', '2'}, 0},
        {{'-', '.', '1', '2'}, 0},
        {{'+', '.', '1', '2'}, 0},
        {{'$', '.', '1', '2'}, 0},
        {{'3', '.', '0', ' '}, 0},
        {{0, 0, 0, 0}, 0}};
    for (const auto& [bytes, version] : versions) {
        fake::Reset();
        replies[2].Bytes = bytes;
        Open();
        Press();
        EXPECT_EQ(data.FirmwareVersion, version) << data.ModuleName;
        EXPECT_EQ(data.Connected, 1);
    }
}

// The open COM connection is closed with its own handle 0x1234 before the new LAN input is
// refused. The handle then takes _Done's 0x0D0E.
TEST_F(PripojeniTest, SecondInitialisationClosesTheOpenConnectionWithTheOldTypeFirst) {
    Open();
    Press();
    ASSERT_EQ(data.Connected, 1);
    fake::Reset();
    fake::Script().DoneHandle = 0x0D0E;

    ChooseInterface(4);
    form->Edit2->UserEdit("");
    Press();

    EXPECT_EQ(CallNames(), (std::vector<std::string>{"KXDCOM_Done"}));
    EXPECT_EQ(fake::Calls()[0].Args[0], 0x1234);
    EXPECT_EQ(data.Handle, 0x0D0Eu);
    EXPECT_EQ(data.Connected, 0);
    EXPECT_EQ(data.InterfaceType, 4);
    EXPECT_EQ(Panel(), "Neplatná IP adresa");
    EXPECT_EQ(data.ModuleName, "ABCDEFGH v.1.25") << "the last module's identity stays";
}

// The COM library's _Done, and its unload as the first event, come before the PCI card's _Init.
TEST_F(PripojeniTest, ReconnectingClosesThenOpensTheNewInterface) {
    Open();
    Press();
    fake::Reset();
    ChooseInterface(2);
    Press();
    const auto names = CallNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "KXDCOM_Done");
    EXPECT_EQ(names[1], "KXD310_Init");
    EXPECT_EQ(fake::Events().front(), "unload KXDCOM");
    EXPECT_EQ(data.InterfaceType, 2);
    EXPECT_EQ(data.Connected, 1);
}

} // namespace
} // namespace ostrevan::dialogtest
