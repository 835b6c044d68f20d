// The COM libraries (Torlink-2 and Modbus RTU) over a real pseudo-terminal, with the
// module served on its far end. KXD_COM<n> points the port at the terminal.
#include "DriverSession.h"
#include "PtyModule.h"

#include "kxd/ErrorTexts.h"
#include "kxd/SerialBackend.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace ostrevan::kxd::test {
namespace {

constexpr std::uint8_t kTorlinkCom = 0;
constexpr std::uint8_t kModbusCom = 5;
// The exchange time-out: generous where an exchange must succeed, short only where the
// time-out is the point.
constexpr std::uint32_t kMustAnswerMs = 5000;
constexpr std::uint32_t kMustTimeOutMs = 300;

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
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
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
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    module.Plan(Misdeed::Drop);
    const Outcome dropped = session.Send(1, command::kIdentify, 0);
    EXPECT_EQ(dropped.status, code::kTimeout);
    EXPECT_EQ(session.Text(dropped.status), "Vypršel časový limit odpovědi modulu");
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, 0);
}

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
    EXPECT_EQ(session.Send(1, command::kIdentify, 1).Text(), "15A ");
}

// The late reply reaches the driver after the next request has gone out, so emptying the
// line cannot help: only what the reply echoes of its request keeps it out. (A Modbus RTU
// reply has no tag: one this late, to the same address, is beyond what that protocol can
// tell apart; its guard is tested below.)
TEST_F(ComDriverTest, Torlink2LateReplyArrivingDuringTheNextExchangeIsPassedOver) {
    PtyModule module(ModuleConfig{});
    Point(11, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(11)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    ASSERT_EQ(session.WriteItem(1, 52, 77).status, 0);

    // Another request: identification late, an item read next.
    module.Plan(Misdeed::LateThenOnTime);
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    const Outcome read = session.ReadItem(1, 52);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.d, (std::array<std::uint8_t, 5>{0, 52, 52, 77, 77}));

    // Another item: item 63 late, item 52 next.
    module.Plan(Misdeed::LateThenOnTime);
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    EXPECT_EQ(session.ReadItem(1, 63).status, code::kTimeout);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    EXPECT_EQ(session.ReadItem(1, 52).d[3], 77);

    // The same request twice, the status register changing between them: only the tag
    // tells the two replies apart.
    module.Plan(Misdeed::LateThenOnTime);
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    EXPECT_EQ(session.Send(1, command::kReadStatus, 0).status, code::kTimeout);
    module.SetStatusBits(statusbit::kFN);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    const Outcome status = session.Send(1, command::kReadStatus, 0);
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.d[1] & statusbit::kFN, statusbit::kFN) << "the fresh register";
}

TEST_F(ComDriverTest, ReplyOfAnotherAddressIsPassedOverAndGarbleIsNoValidFrame) {
    PtyModule module(ModuleConfig{});
    Point(3, module);
    DriverSession session(kTorlinkCom);
    ASSERT_EQ(session.Init(Port(3)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs), 0);
    module.Plan(Misdeed::OtherAddressFirst);
    const Outcome answered = session.Send(1, command::kIdentify, 1);
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.Text(), "15A ");
    // A damaged reply ends the exchange at its time-out, told apart from silence.
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs), 0);
    module.Plan(Misdeed::Garble);
    const Outcome garbled = session.Send(1, command::kIdentify, 1);
    EXPECT_EQ(garbled.status, code::kNoValidFrame);
    EXPECT_EQ(session.Text(garbled.status),
              "Přišla data, ale žádná platná odpověď modulu: zkontrolujte rychlost a paritu");
}

TEST_F(ComDriverTest, ModuleAtAnotherRateOrProtocolDoesNotAnswer) {
    ModuleConfig fast;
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
    EXPECT_TRUE(modbus.WaitForFramesHeard(1)) << "the frame reached the line";
}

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
    EXPECT_EQ(silent.d, (std::array<std::uint8_t, 5>{}));
    // The same parity again, as on every new connection with the same settings.
    EXPECT_EQ(session.SetConfig(9600, kMustTimeOutMs, 1), 0);
}

TEST_F(ComDriverTest, ModbusFailuresNeverPassForSuccess) {
    PtyModule module(ModbusModule(3, 2));
    Point(8, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(8)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, 0), 0);

    module.Plan(Misdeed::Exception);
    const Outcome exception = session.Send(3, command::kIdentify, 0);
    EXPECT_EQ(exception.status, code::kModbusIllegalData);
    EXPECT_EQ(session.Text(exception.status), "Modbus: chybná data požadavku");

    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs, 0), 0);
    module.Plan(Misdeed::Drop);
    EXPECT_EQ(session.Send(3, command::kIdentify, 0).status, code::kTimeout);

    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, 0), 0);
    const Outcome refused = session.WriteItem(3, 60, 7);
    EXPECT_EQ(refused.status, wire::modstatus::kValueOutOfRange) << "the module's own status";
}

TEST_F(ComDriverTest, ModbusRequestGoesOutAsTheProgramGaveItOnElevenBitCharacters) {
    PtyModule module(ModbusModule(3, 2));
    Point(12, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(12)), 0);
    ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, 0), 0);
    EXPECT_EQ(session.Send(3, command::kIdentify, 0).Text(), "QV-8");
    EXPECT_EQ(module.LastHeard(),
              (std::vector<std::uint8_t>{0x03, 0x45, 0x00, 0x08, 0x03, 0xC8, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x4A, 0x12}));
    // No parity: two stop bits; with a parity bit, one.
    auto line = module.DriverLine();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->twoStopBits);
    ASSERT_EQ(session.SetConfig(9600, kMustTimeOutMs, 1), 0);
    line = module.DriverLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->parity, LineParity::Even);
    EXPECT_FALSE(line->twoStopBits);

    // Torlink-2 lines stay at one stop bit.
    PtyModule torlinkModule(ModuleConfig{});
    Point(13, torlinkModule);
    DriverSession torlink(kTorlinkCom);
    ASSERT_EQ(torlink.Init(Port(13)), 0);
    ASSERT_EQ(torlink.SetConfig(9600, kMustAnswerMs), 0);
    line = torlinkModule.DriverLine();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->twoStopBits);
}

struct ReplyForm {
    const char* name;
    std::optional<Misdeed> misdeed;
    std::int32_t status;
};

// What decides is the reply's address, function, length and CRC, nothing in bytes 4 to 6.
TEST_F(ComDriverTest, ModbusReplyFormsAreTakenByAddressFunctionLengthAndCrc) {
    const std::vector<ReplyForm> forms{
        {"n = 4", std::nullopt, 0},
        {"n = 5, bytes 4 to 6 the module's own", Misdeed::LongerReply, 0},
        {"a reply of another address first", Misdeed::OtherAddressFirst, 0},
        {"the request's copy first (2-wire adapter)", Misdeed::EchoRequest, 0},
        {"an exception", Misdeed::Exception, code::kModbusIllegalData},
        {"a broken CRC", Misdeed::Garble, code::kNoValidFrame},
    };
    PtyModule module(ModbusModule(3, 0));
    Point(14, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(14)), 0);
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        // Only a reply that must fail waits out its time-out.
        ASSERT_EQ(session.SetConfig(9600, form.status == 0 ? kMustAnswerMs : kMustTimeOutMs, 1), 0);
        if (form.misdeed) {
            module.Plan(*form.misdeed);
        }
        const Outcome got = session.Send(3, command::kIdentify, 0);
        EXPECT_EQ(got.status, form.status);
        EXPECT_EQ(got.Text(), form.status == 0 ? "QV-8" : std::string(4, '\0'));
    }
}

// Noise stands for a reply that keeps arriving after the time-out: the address that timed
// out gets nothing until the line has been quiet for the guard time; another address is not
// held back.
TEST_F(ComDriverTest, ModbusGuardHoldsBackOnlyTheAddressThatTimedOut) {
    constexpr std::uint32_t kGuardMs = 1000;
    constexpr std::uint8_t kSilentAddress = 9;
    PtyModule module(ModbusModule(3, 2));
    Point(15, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(15)), 0);
    ASSERT_EQ(session.SetConfig(9600, kGuardMs, 0), 0);
    EXPECT_EQ(session.Send(kSilentAddress, command::kIdentify, 0).status, code::kTimeout);
    ASSERT_TRUE(module.WaitForFramesHeard(1));

    module.StartNoise();
    EXPECT_EQ(session.Send(3, command::kIdentify, 0).Text(), "QV-8") << "only the line emptied";
    const int heard = module.FramesHeard();
    const Outcome held = session.Send(kSilentAddress, command::kIdentify, 0);
    EXPECT_EQ(held.status, code::kNoValidFrame) << "the line never fell quiet";
    EXPECT_EQ(module.FramesHeard(), heard) << "nothing went out to the guarded address";

    module.StopNoise();
    EXPECT_EQ(session.Send(kSilentAddress, command::kIdentify, 0).status, code::kTimeout);
    EXPECT_TRUE(module.WaitForFramesHeard(heard + 1)) << "sent once the line was quiet";
}

// The guard lasts as long as the time-out of the exchange that timed out: a line that is quiet
// for a quarter of it between two bytes of noise still holds the address back.
TEST_F(ComDriverTest, ModbusGuardLastsAsLongAsTheTimeOut) {
    constexpr std::uint32_t kTimeOutMs = 1000;
    constexpr std::uint8_t kSilentAddress = 9;
    PtyModule module(ModbusModule(3, 2));
    Point(16, module);
    DriverSession session(kModbusCom);
    ASSERT_EQ(session.Init(Port(16)), 0);
    ASSERT_EQ(session.SetConfig(9600, kTimeOutMs, 0), 0);
    EXPECT_EQ(session.Send(kSilentAddress, command::kIdentify, 0).status, code::kTimeout);
    ASSERT_TRUE(module.WaitForFramesHeard(1));

    module.StartNoise(std::chrono::milliseconds(kTimeOutMs / 4));
    const int heard = module.FramesHeard();
    const Outcome held = session.Send(kSilentAddress, command::kIdentify, 0);
    EXPECT_EQ(held.status, code::kNoValidFrame) << "the line never fell quiet for long enough";
    EXPECT_EQ(module.FramesHeard(), heard) << "nothing went out to the guarded address";
    module.StopNoise();
}

// The library, held by the test as well, so that it stays loaded between two connections as
// it does while any program holds it.
class HeldLibrary {
public:
    explicit HeldLibrary(const char* name) : library_(platform::LoadLibraryByName(name)) {}
    ~HeldLibrary() {
        if (library_ != nullptr) {
            platform::UnloadLibrary(library_);
        }
    }
    HeldLibrary(const HeldLibrary&) = delete;
    HeldLibrary& operator=(const HeldLibrary&) = delete;
    bool Loaded() const { return library_ != nullptr; }

private:
    platform::LibraryHandle library_;
};

// The guard belongs to the connection, not to the library or the line: after a time-out, the
// next connection on the same line sends to that address at once, noise or not.
TEST_F(ComDriverTest, ModbusNewConnectionStartsWithoutAGuard) {
    constexpr std::uint8_t kSilentAddress = 9;
    const HeldLibrary held("KXDMCOM.DLL");
    ASSERT_TRUE(held.Loaded());
    PtyModule module(ModbusModule(3, 2));
    Point(17, module);
    {
        DriverSession first(kModbusCom);
        ASSERT_EQ(first.Init(Port(17)), 0);
        ASSERT_EQ(first.SetConfig(9600, kMustTimeOutMs, 0), 0);
        EXPECT_EQ(first.Send(kSilentAddress, command::kIdentify, 0).status, code::kTimeout);
        ASSERT_TRUE(module.WaitForFramesHeard(1));
    }
    DriverSession second(kModbusCom);
    ASSERT_EQ(second.Init(Port(17)), 0);
    ASSERT_EQ(second.SetConfig(9600, kMustTimeOutMs, 0), 0);
    module.StartNoise(); // a guard would never see this line quiet
    EXPECT_EQ(second.Send(kSilentAddress, command::kIdentify, 0).status, code::kNoValidFrame)
        << "the noise came, and no reply";
    EXPECT_TRUE(module.WaitForFramesHeard(2)) << "the request went out";
    module.StopNoise();
}

TEST(ModbusExceptions, EachStandardExceptionHasACodeAndTextOfItsOwn) {
    // The library's codes as the program and the terminal tool number them.
    const std::vector<std::tuple<std::uint8_t, int, std::string>> exceptions{
        {0x01, 14, "Modbus: nepodporovaná funkce"},  {0x02, 27, "Modbus: nepřípustná adresa dat"},
        {0x03, 15, "Modbus: chybná data požadavku"}, {0x04, 28, "Modbus: porucha modulu"},
        {0x06, 29, "Modbus: modul je zaneprázdněn"}, {0x05, 16, "Modbus: modul vrátil výjimku"},
        {0x0B, 16, "Modbus: modul vrátil výjimku"},
    };
    const auto wording = kxd::WordingFor("KXDMCOM");
    for (const auto& [exception, result, text] : exceptions) {
        EXPECT_EQ(ResultOfModbusException(exception), result) << int{exception};
        EXPECT_EQ(kxd::ErrorTextUtf8(result, wording), text) << int{exception};
    }
}

TEST_F(ComDriverTest, PortThatCannotBeOpenedIsWorded) {
    const testsupport::TempFolder folder;
    const std::string notATerminal = folder / "ttyUSB0";
    std::ofstream(notATerminal) << "";
    Point(9, notATerminal);
    DriverSession session(kTorlinkCom);
    const std::int32_t code = session.Init(Port(9));
    EXPECT_EQ(code, code::kPortOpen);
    EXPECT_EQ(session.Text(static_cast<std::uint32_t>(code)), "Sériový port nelze otevřít");
}

} // namespace
} // namespace ostrevan::kxd::test
