// The COM libraries (Torlink-2 and Modbus RTU) over a real pseudo-terminal, with the
// module served on its far end. KXD_COM<n> points the port at the terminal.
#include "DriverSession.h"
#include "PtyModule.h"

#include "drivers/DriverCodes.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace ostrevan::sim::test {
namespace {

constexpr std::uint8_t kTorlinkCom = 0;
constexpr std::uint8_t kModbusCom = 5;

ModuleConfig ModbusModule(std::uint8_t address, std::uint8_t parityItem) {
    ModuleConfig config;
    config.Address = address;
    config.Protocol = 1;
    config.Parity = parityItem;
    return config;
}

DriverParamBlock Port(int n) {
    DriverParamBlock params{};
    params[0] = n;
    return params;
}

class ComDriverTest : public ::testing::Test {
protected:
    void Point(int port, const PtyModule& module) { Point(port, module.DeviceName()); }
    void Point(int port, const std::string& device) {
        names_.push_back("KXD_COM" + std::to_string(port));
        pointed_.push_back(std::make_unique<ScopedEnv>(names_.back().c_str(), device));
    }

private:
    std::deque<std::string> names_;
    std::vector<std::unique_ptr<ScopedEnv>> pointed_;
};

TEST_F(ComDriverTest, Torlink2IdentifiesWritesAndReadsBack) {
    PtyModule module(ModuleConfig{});
    Point(7, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(7)), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
    EXPECT_EQ(session.Send(1, command::kIdentify, 2).Text(), "3.00");
    EXPECT_EQ(session.WriteItem(1, 41, 0x80).status, 0);
    EXPECT_EQ(session.ReadItem(1, 41).d[3], 0x80);
}

TEST_F(ComDriverTest, Torlink2TimesOutOnADroppedReplyAndRecoversAfterIt) {
    PtyModule module(ModuleConfig{});
    Point(2, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(2)), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    module.Plan(Misdeed::Drop);
    const Outcome dropped = session.Send(1, command::kIdentify, 0);
    EXPECT_EQ(dropped.status, code::kTimeout);
    EXPECT_EQ(session.Text(dropped.status), "Vypršel časový limit odpovědi modulu");
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, 0);
}

TEST_F(ComDriverTest, Torlink2ReplyArrivingAfterItsTimeOutIsNeverTakenForTheNextRequest) {
    PtyModule module(ModuleConfig{});
    Point(10, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(10)), 0);
    ASSERT_EQ(session.SetConfig(9600, 100), 0);
    module.Plan(Misdeed::HoldBack);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
    // "QV-8" now waits on the line; a Torlink-2 reply names only its address, so nothing
    // but emptying the line after the failed exchange keeps it from answering this one.
    ASSERT_TRUE(module.SendHeldBack());
    const Outcome next = session.Send(1, command::kIdentify, 2);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.Text(), "3.00");
    EXPECT_EQ(session.Send(1, command::kIdentify, 1).Text(), "15A ");
}

TEST_F(ComDriverTest, ReplyOfAnotherAddressIsPassedOverAndGarbleIsAChecksumError) {
    PtyModule module(ModuleConfig{});
    Point(3, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(3)), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    module.Plan(Misdeed::OtherAddressFirst);
    const Outcome answered = session.Send(1, command::kIdentify, 1);
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.Text(), "15A ");
    module.Plan(Misdeed::Garble);
    const Outcome garbled = session.Send(1, command::kIdentify, 1);
    EXPECT_EQ(garbled.status, code::kChecksum);
    EXPECT_EQ(session.Text(garbled.status), "Chyba kontrolního součtu odpovědi");
}

TEST_F(ComDriverTest, ModuleAtAnotherRateOrProtocolDoesNotAnswer) {
    ModuleConfig fast;
    fast.BaudCode = 8;
    PtyModule module(fast);
    Point(4, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(4)), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
    ASSERT_EQ(session.SetConfig(115200), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, 0);

    PtyModule modbus(ModbusModule(1, 0));
    Point(5, modbus);
    DriverSession torlink(kTorlinkCom);
    ASSERT_EQ(torlink.Init(Port(5)), 0);
    ASSERT_EQ(torlink.SetConfig(9600), 0);
    EXPECT_EQ(torlink.Send(1, command::kIdentify, 0).status, code::kTimeout);
    EXPECT_GT(modbus.FramesHeard(), 0) << "the frame reached the line";
}

TEST_F(ComDriverTest, ModbusIdentifiesAndAnswersOnlyAtItsParity) {
    PtyModule module(ModbusModule(3, 1)); // odd parity
    Point(6, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(6)), 0);
    ASSERT_EQ(session.SetConfig(9600, 500, 2), 0); // driver code 2: odd
    EXPECT_EQ(session.Send(3, command::kIdentify, 0).Text(), "QV-8");
    EXPECT_EQ(session.WriteItem(3, 52, 200).status, 0);
    EXPECT_EQ(session.ReadItem(3, 52).d[3], 200);

    ASSERT_EQ(session.SetConfig(9600, 500, 1), 0); // even
    const Outcome silent = session.Send(3, command::kIdentify, 0);
    EXPECT_EQ(silent.status, code::kTimeout);
    EXPECT_EQ(silent.d, (std::array<std::uint8_t, 5>{}));
    // The same parity again, as on every new connection with the same settings.
    EXPECT_EQ(session.SetConfig(9600, 500, 1), 0);
}

TEST_F(ComDriverTest, ModbusFailuresNeverPassForSuccess) {
    PtyModule module(ModbusModule(3, 2));
    Point(8, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(8)), 0);
    ASSERT_EQ(session.SetConfig(9600, 500, 0), 0);

    module.Plan(Misdeed::Exception);
    const Outcome exception = session.Send(3, command::kIdentify, 0);
    EXPECT_EQ(exception.status, code::kModbusIllegalData);
    EXPECT_EQ(session.Text(exception.status), "Modbus: chybná data požadavku");

    module.Plan(Misdeed::Drop);
    EXPECT_EQ(session.Send(3, command::kIdentify, 0).status, code::kTimeout);

    const Outcome refused = session.WriteItem(3, 60, 7);
    EXPECT_EQ(refused.status, modstatus::kValueOutOfRange) << "the module's own status";
}

TEST_F(ComDriverTest, PortThatCannotBeOpenedIsWorded) {
    Point(9, "/nonexistent/tty");
    DriverSession session(kTorlinkCom);
    const std::int32_t code = session.Init(Port(9));
    EXPECT_EQ(code, code::kPortOpen);
    EXPECT_EQ(session.Text(static_cast<std::uint32_t>(code)), "Sériový port nelze otevřít");
}

} // namespace
} // namespace ostrevan::sim::test
