// The COM libraries (Torlink-2 and Modbus RTU) over a real pseudo-terminal, with the
// module served on its far end. KXD_COM<n> points the port at the terminal.
#include "DriverSession.h"
#include "PtyModule.h"

#include "drivers/DriverCodes.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <vector>

namespace ostrevan::sim::test {
namespace {

// Library type codes that DriverSession passes to the binding; kModbusCom picks the Modbus RTU
// library.
constexpr std::uint8_t kTorlinkCom = 0;
constexpr std::uint8_t kModbusCom = 5;
// The exchange time-out: generous where an exchange must succeed, short only where the
// time-out is the point.
constexpr std::uint32_t kMustAnswerMs = 5000;
// The time-out is short enough that a planned misdeed ends the exchange quickly. Each test raises
// it back to kMustAnswerMs before any exchange that has to succeed.
constexpr std::uint32_t kMustTimeOutMs = 300;

// Builds a module that answers the kModbusCom library at the given address. parityItem is the
// module's own parity item, not the driver's code. In these tests item 1 pairs with driver code 2
// (odd), item 0 with code 1 (even), and item 2 with code 0.
ModuleConfig ModbusModule(std::uint8_t address, std::uint8_t parityItem) {
    ModuleConfig config;
    config.Address = address;
    config.Protocol = 1;
    config.Parity = parityItem;
    return config;
}

// The port number goes into params[0], and the library then looks up KXD_COM<n> for its device.
// Each test uses its own n, so the variables never clash.
DriverParamBlock Port(int n) {
    DriverParamBlock params{};
    params[0] = n;
    return params;
}

// The fixture owns the environment variables, so they are restored only when it is destroyed. That
// is after the test body's sessions and modules are gone.
class ComDriverTest : public ::testing::Test {
protected:
    void Point(int port, const PtyModule& module) { Point(port, module.DeviceName()); }
    // A ScopedEnv is kept per call, and each one restores or removes its variable at teardown.
    // Pointing the same port twice stacks two, which unwind in reverse order.
    void Point(int port, const std::string& device) {
        names_.push_back("KXD_COM" + std::to_string(port));
        pointed_.push_back(std::make_unique<ScopedEnv>(names_.back().c_str(), device));
    }

private:
    std::deque<std::string> names_;
    std::vector<std::unique_ptr<ScopedEnv>> pointed_;
};

// Identify param 0 gives the name "QV-8" and param 2 gives the version "3.00". The written item is
// read back from D4 (d[3]).
TEST_F(ComDriverTest, Torlink2IdentifiesWritesAndReadsBack) {
    PtyModule module(ModuleConfig{});
    Point(7, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(7)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
    EXPECT_EQ(session.Send(1, command::kIdentify, 2).Text(), "3.00");
    EXPECT_EQ(session.WriteItem(1, 41, 0x80).status, 0);
    EXPECT_EQ(session.ReadItem(1, 41).d[3], 0x80);
}

// After a time-out the same session must still work. Once the time-out is raised again, the next
// identify succeeds with no re-Init.
TEST_F(ComDriverTest, Torlink2TimesOutOnADroppedReplyAndRecoversAfterIt) {
    PtyModule module(ModuleConfig{});
    Point(2, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(2)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    module.Plan(Misdeed::Drop);
    const Outcome dropped = session.Send(1, command::kIdentify, 0);
    EXPECT_EQ(dropped.status, code::kTimeout);
    EXPECT_EQ(session.Text(dropped.status), "Vypršel časový limit odpovědi modulu");
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, 0);
}

// HoldBack keeps the "QV-8" reply. SendHeldBack puts it on the line before the next request, so
// the driver must tell it apart from the "3.00" reply to param 2.
TEST_F(ComDriverTest, Torlink2ReplyWaitingOnTheLineIsNeverTakenForTheNextRequest) {
    PtyModule module(ModuleConfig{});
    Point(10, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(10)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    module.Plan(Misdeed::HoldBack);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
    // "QV-8" now waits on the line, in front of the next request.
    ASSERT_TRUE(module.SendHeldBack());
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    const Outcome next = session.Send(1, command::kIdentify, 2);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.Text(), "3.00");
    // A third exchange, param 1 giving "15A ", shows that nothing of the stale reply is left over
    // to shift later answers.
    EXPECT_EQ(session.Send(1, command::kIdentify, 1).Text(), "15A ");
}

// One row per library. parityCode is the driver's parity code passed to SetConfig, 0 for
// Torlink-2.
struct Framing {
    const char* name;
    std::uint8_t type;
    ModuleConfig module;
    std::uint32_t parityCode;
};

// The late reply reaches the driver after the next request has gone out, so emptying the
// line cannot help: only what the reply echoes of its request keeps it out.
TEST_F(ComDriverTest, LateReplyArrivingDuringTheNextExchangeIsPassedOver) {
    const std::vector<Framing> framings{{"Torlink-2", kTorlinkCom, ModuleConfig{}, 0},
                                        {"Modbus RTU", kModbusCom, ModbusModule(1, 0), 1}};
    // The port is incremented per framing (11, then 12), so each pass points a fresh KXD_COM
    // variable at its own module.
    int port = 11;
    for (const auto& framing : framings) {
        SCOPED_TRACE(framing.name);
        PtyModule module(framing.module);
        Point(port, module);
        DriverSession session(framing.type);
        ASSERT_EQ(session.Init(Port(port++)), 0);
        ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, framing.parityCode), 0);
        // Stores a known value, 77 in item 52, so the later reads can prove whose reply they got.
        ASSERT_EQ(session.WriteItem(1, 52, 77).status, 0);

        // Another request: identification late, an item read next.
        module.Plan(Misdeed::LateThenOnTime);
        ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs, framing.parityCode), 0);
        EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
        ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, framing.parityCode), 0);
        const Outcome read = session.ReadItem(1, 52);
        EXPECT_EQ(read.status, 0);
        // A read reply echoes the item twice in D2/D3 and the value twice in D4/D5, the same
        // layout WriteItem sends.
        EXPECT_EQ(read.d, (std::array<std::uint8_t, 5>{0, 52, 52, 77, 77}));

        // Another item: item 63 late, item 52 next.
        module.Plan(Misdeed::LateThenOnTime);
        ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs, framing.parityCode), 0);
        // The late reply is to item 63 while the next request reads item 52. Only the echoed item
        // number keeps the late reply from being taken as the answer to item 52.
        EXPECT_EQ(session.ReadItem(1, 63).status, code::kTimeout);
        ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, framing.parityCode), 0);
        EXPECT_EQ(session.ReadItem(1, 52).d[3], 77);

        // The same request twice, the status register changing between them: only the tag
        // tells the two replies apart.
        module.Plan(Misdeed::LateThenOnTime);
        ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs, framing.parityCode), 0);
        EXPECT_EQ(session.Send(1, command::kReadStatus, 0).status, code::kTimeout);
        // The status changes between the two requests. The late reply carries the old register and
        // the fresh one has kFN set, so the kFN check below fails if the driver took the late
        // reply.
        module.SetStatusBits(statusbit::kFN);
        ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, framing.parityCode), 0);
        const Outcome status = session.Send(1, command::kReadStatus, 0);
        EXPECT_EQ(status.status, 0);
        EXPECT_EQ(status.d[1] & statusbit::kFN, statusbit::kFN) << "the fresh register";
    }
}

// OtherAddressFirst sends a reply from another address ahead of the real one. The exchange must
// skip it and still end with status 0.
TEST_F(ComDriverTest, ReplyOfAnotherAddressIsPassedOverAndGarbleIsAChecksumError) {
    PtyModule module(ModuleConfig{});
    Point(3, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(3)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    module.Plan(Misdeed::OtherAddressFirst);
    const Outcome answered = session.Send(1, command::kIdentify, 1);
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.Text(), "15A ");
    // A damaged reply ends the exchange at its time-out.
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    module.Plan(Misdeed::Garble);
    const Outcome garbled = session.Send(1, command::kIdentify, 1);
    // Garble gives kChecksum rather than kTimeout, so a damaged frame is reported as such even
    // though it also runs out the time-out.
    EXPECT_EQ(garbled.status, code::kChecksum);
    EXPECT_EQ(session.Text(garbled.status), "Chyba kontrolního součtu odpovědi");
}

TEST_F(ComDriverTest, ModuleAtAnotherRateOrProtocolDoesNotAnswer) {
    ModuleConfig fast;
    // A module at rate code 8 stays silent at 9600 Bd and answers at 115200 Bd in the exchanges
    // below.
    fast.BaudCode = 8;
    PtyModule module(fast);
    Point(4, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(4)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
    ASSERT_EQ(session.SetConfig(115200, kMustAnswerMs), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, 0);

    PtyModule modbus(ModbusModule(1, 0));
    Point(5, modbus);
    DriverSession torlink(kTorlinkCom);
    ASSERT_EQ(torlink.Init(Port(5)), 0);
    ASSERT_EQ(torlink.SetConfig(9600, kMustTimeOutMs), 0);
    EXPECT_EQ(torlink.Send(1, command::kIdentify, 0).status, code::kTimeout);
    // The Modbus module did hear the Torlink-2 frame. The time-out therefore comes from the
    // protocol mismatch, not from a line that carried nothing.
    EXPECT_TRUE(modbus.WaitForFramesHeard(1)) << "the frame reached the line";
}

// The module's parity item 1 is answered only at driver code 2. At code 1 the same module is
// silent.
TEST_F(ComDriverTest, ModbusIdentifiesAndAnswersOnlyAtItsParity) {
    PtyModule module(ModbusModule(3, 1)); // odd parity
    Point(6, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(6)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, 2), 0); // driver code 2: odd
    EXPECT_EQ(session.Send(3, command::kIdentify, 0).Text(), "QV-8");
    EXPECT_EQ(session.WriteItem(3, 52, 200).status, 0);
    EXPECT_EQ(session.ReadItem(3, 52).d[3], 200);

    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs, 1), 0); // even
    const Outcome silent = session.Send(3, command::kIdentify, 0);
    EXPECT_EQ(silent.status, code::kTimeout);
    // A timed-out exchange leaves D1..D5 at zero, as Send set them before Transact.
    EXPECT_EQ(silent.d, (std::array<std::uint8_t, 5>{}));
    // The same parity again, as on every new connection with the same settings.
    EXPECT_EQ(session.SetConfig(9600, kMustTimeOutMs, 1), 0);
}

TEST_F(ComDriverTest, ModbusFailuresNeverPassForSuccess) {
    // Module parity item 2 matches driver code 0, used in every SetConfig below.
    PtyModule module(ModbusModule(3, 2));
    Point(8, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(8)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, 0), 0);

    module.Plan(Misdeed::Exception);
    const Outcome exception = session.Send(3, command::kIdentify, 0);
    // A Modbus exception reply becomes kModbusIllegalData, not status 0.
    EXPECT_EQ(exception.status, code::kModbusIllegalData);
    EXPECT_EQ(session.Text(exception.status), "Modbus: chybná data požadavku");

    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs, 0), 0);
    module.Plan(Misdeed::Drop);
    EXPECT_EQ(session.Send(3, command::kIdentify, 0).status, code::kTimeout);

    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, 0), 0);
    const Outcome refused = session.WriteItem(3, 60, 7);
    // The module's refusal reaches the caller unchanged, as modstatus::kValueOutOfRange.
    EXPECT_EQ(refused.status, modstatus::kValueOutOfRange) << "the module's own status";
}

TEST_F(ComDriverTest, PortThatCannotBeOpenedIsWorded) {
    const testsupport::TempFolder folder;
    const std::string notATerminal = folder / "ttyUSB0";
    // Creates an empty regular file, so the path exists but is not a terminal and opening it as a
    // port must fail.
    std::ofstream(notATerminal) << "";
    Point(9, notATerminal);
    DriverSession session(kTorlinkCom);
    const std::int32_t code = session.Init(Port(9));
    EXPECT_EQ(code, code::kPortOpen);
    // Init returns a signed code, while Text takes the unsigned code used for statuses.
    EXPECT_EQ(session.Text(static_cast<std::uint32_t>(code)), "Sériový port nelze otevřít");
}

} // namespace
} // namespace ostrevan::sim::test
