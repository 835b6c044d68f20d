// The COM libraries as a real line needs them, over a pseudo-terminal with the module on its
// far end: the silence before every request (a strict module ignores a request that comes
// sooner), an adapter pulled out, late replies told to a searching caller, and the latency
// timer of a USB adapter.
#include "DriverSession.h"
#include "PtyModule.h"

#include "driver/ResultCodes.h"
#include "kxd/SerialLine.h"
#include "kxd/posix/LatencyTimer.h"
#include "support/TempFolder.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrevan::kxd::test {
namespace {

namespace code = ostrevan::code;

constexpr std::uint8_t kTorlinkCom = 0;
constexpr std::uint8_t kModbusCom = 5;
constexpr std::uint32_t kMustAnswerMs = 5000;
constexpr std::uint32_t kMustTimeOutMs = 300;
// A wait that must outlast what a test does in the meantime on a loaded machine.
constexpr std::uint32_t kLongWaitMs = 3000;
constexpr std::uint32_t kEvenParityCode = 1;

DriverParamBlock Port(int n) {
    DriverParamBlock params{};
    params[0] = n;
    return params;
}

// A module at address 1 that speaks the protocol at the rate, even parity for Modbus RTU.
ModuleConfig ModuleAt(std::uint8_t type, std::uint8_t rateCode) {
    ModuleConfig config;
    config.Address = 1;
    config.BaudCode = rateCode;
    config.Protocol = type == kModbusCom ? 1 : 0;
    config.Parity = 0;
    return config;
}

// The library's request frame for an identification, as a bare master would send it.
std::vector<std::uint8_t> IdentifyFrame(std::uint8_t type, std::uint8_t tag) {
    const Request request{1, command::kIdentify, 0, {}};
    if (type == kTorlinkCom) {
        return torlink2::EncodeRequest(request, tag);
    }
    return modbus::EncodeRequest(request);
}

class RealLineTest : public ::testing::Test {
protected:
    void Point(int port, const PtyModule& module) {
        name_ = "KXD_COM" + std::to_string(port);
        pointed_.emplace(name_.c_str(), module.DeviceName());
    }

    // A searching caller's configuration: late replies are told.
    static std::int32_t Search(DriverSession& session, std::uint8_t type, std::uint32_t rate,
                               std::uint32_t timeoutMs) {
        return DriverSetConfig(type, session.Handle(), rate, timeoutMs,
                               static_cast<std::uint32_t>(code::kScanConstant), kEvenParityCode);
    }

private:
    std::string name_;
    std::optional<ScopedEnv> pointed_;
};

struct RateCase {
    const char* name;
    std::uint8_t type;
    std::uint32_t rate;
    std::uint8_t rateCode;
};

// Identification, item writes and reads in a row, as config write makes them: a strict module
// hears every one at 1200 and at 9600 Bd. A bare master that sends at once after a reply is
// ignored by the same module, so the check is alive.
TEST_F(RealLineTest, AStrictModuleHearsEveryRequestOfTheLibraryAtEachRate) {
    const std::vector<RateCase> cases{{"Torlink-2 1200 Bd", kTorlinkCom, 1200, 1},
                                      {"Torlink-2 9600 Bd", kTorlinkCom, 9600, 4},
                                      {"Modbus RTU 1200 Bd", kModbusCom, 1200, 1},
                                      {"Modbus RTU 9600 Bd", kModbusCom, 9600, 4}};
    int port = 30;
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtyModule module(ModuleAt(c.type, c.rateCode));
        module.BeStrict();
        Point(++port, module);
        {
            DriverSession session(c.type);
            ASSERT_EQ(session.Init(Port(port)), 0);
            ASSERT_EQ(session.SetConfig(c.rate, kMustAnswerMs, kEvenParityCode), 0);
            EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
            EXPECT_EQ(session.Send(1, command::kIdentify, 1).Text(), "15A ");
            EXPECT_EQ(session.Send(1, command::kIdentify, 2).Text(), "3.00");
            for (const std::uint8_t value :
                 {std::uint8_t{0x11}, std::uint8_t{0x22}, std::uint8_t{0x33}}) {
                EXPECT_EQ(session.WriteItem(1, 41, value).status, 0);
                EXPECT_EQ(session.ReadItem(1, 41).d[3], value);
            }
        }
        EXPECT_EQ(module.Ignored(), 0);

        // Two requests in one write: the second starts right after the reply to the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // past the last silence
        auto bare = SerialLine::Open(module.DeviceName());
        ASSERT_TRUE(bare);
        ASSERT_TRUE(
            bare->Configure(c.rate, c.type == kModbusCom ? LineParity::Even : LineParity::None));
        std::vector<std::uint8_t> both = IdentifyFrame(c.type, 1);
        const std::vector<std::uint8_t> second = IdentifyFrame(c.type, 2);
        both.insert(both.end(), second.begin(), second.end());
        const int heard = module.FramesHeard();
        ASSERT_TRUE(bare->WriteAll(both));
        ASSERT_TRUE(module.WaitForFramesHeard(heard + 2));
        EXPECT_EQ(module.Ignored(), 1);
    }
}

struct UnplugCase {
    const char* name;
    std::uint8_t type;
    bool duringExchange; // else before the request goes out
};

// The adapter pulled out while the library waits for a reply, or before a request: code 33,
// worded with the port and the device, and at once again for every later exchange.
TEST_F(RealLineTest, AnAdapterPulledOutGivesItsOwnCodeNamingTheDevice) {
    const std::vector<UnplugCase> cases{{"Torlink-2, during an exchange", kTorlinkCom, true},
                                        {"Torlink-2, between exchanges", kTorlinkCom, false},
                                        {"Modbus RTU, during an exchange", kModbusCom, true},
                                        {"Modbus RTU, between exchanges", kModbusCom, false}};
    int port = 40;
    for (const UnplugCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtyModule module(ModuleAt(c.type, 4));
        Point(++port, module);
        DriverSession session(c.type);
        ASSERT_EQ(session.Init(Port(port)), 0);
        ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, kEvenParityCode), 0);
        ASSERT_EQ(session.Send(1, command::kIdentify, 0).status, 0);
        if (c.duringExchange) {
            module.Plan(Misdeed::HangUp);
        } else {
            module.HangUpNow();
        }
        EXPECT_EQ(session.Send(1, command::kIdentify, 1).status, code::kDeviceDisconnected);
        EXPECT_EQ(session.Text(code::kDeviceDisconnected),
                  "COM" + std::to_string(port) + ": převodník " + module.DeviceName() +
                      " byl odpojen; zapojte jej a inicializujte připojení znovu");
        EXPECT_EQ(session.Send(1, command::kIdentify, 2).status, code::kDeviceDisconnected);
        EXPECT_EQ(session.SetConfig(9600, kMustAnswerMs, kEvenParityCode),
                  code::kDeviceDisconnected);
    }
}

// A reply that comes after its exchange timed out. A searching caller is told once, with the
// module's address: before the next request goes out when it waits on the line then (the
// request held back), or at the end of an exchange that got no answer of its own. Any other
// caller never hears of it.
TEST_F(RealLineTest, ALateReplyIsToldOnlyToASearchingCaller) {
    int port = 50;
    for (const std::uint8_t type : {kTorlinkCom, kModbusCom}) {
        SCOPED_TRACE(type == kTorlinkCom ? "Torlink-2" : "Modbus RTU");
        for (const bool searching : {true, false}) {
            SCOPED_TRACE(searching ? "searching" : "not searching");
            PtyModule module(ModuleAt(type, 4));
            Point(++port, module);
            DriverSession session(type);
            ASSERT_EQ(session.Init(Port(port)), 0);
            const auto configure = [&](std::uint32_t timeoutMs) {
                return searching ? Search(session, type, 9600, timeoutMs)
                                 : session.SetConfig(9600, timeoutMs, kEvenParityCode);
            };
            ASSERT_EQ(configure(kMustTimeOutMs), 0);

            // Waiting on the line before the next request.
            module.Plan(Misdeed::HoldBack);
            ASSERT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
            ASSERT_TRUE(module.SendHeldBack());
            const int heard = module.FramesHeard();
            const Outcome before = session.Send(9, command::kIdentify, 0);
            if (searching) {
                EXPECT_EQ(before.status, code::kLateReply);
                EXPECT_EQ(before.reply[0], 0) << "held back";
                EXPECT_EQ(before.reply[1], 1) << "the late module's address";
                EXPECT_EQ(module.FramesHeard(), heard) << "nothing went out";
                EXPECT_EQ(session.Send(9, command::kIdentify, 0).status, code::kTimeout)
                    << "told once";
            } else {
                EXPECT_EQ(before.status, code::kTimeout);
            }

            // Arriving while a later exchange waits in vain.
            module.Plan(Misdeed::HoldBack);
            ASSERT_EQ(session.Send(1, command::kIdentify, 1).status, code::kTimeout);
            ASSERT_EQ(configure(kLongWaitMs), 0);
            const int sent = module.FramesHeard();
            auto waiting = std::async(std::launch::async,
                                      [&] { return session.Send(9, command::kIdentify, 0); });
            ASSERT_TRUE(module.WaitForFramesHeard(sent + 1));
            ASSERT_TRUE(module.SendHeldBack(/*waitForArrival=*/false));
            const Outcome during = waiting.get();
            if (searching) {
                EXPECT_EQ(during.status, code::kLateReply);
                EXPECT_EQ(during.reply[0], 1) << "its own request went out, unanswered";
                EXPECT_EQ(during.reply[1], 1);
            } else {
                EXPECT_EQ(during.status, code::kTimeout);
            }
        }
    }
}

TEST(AdapterLatency, IsReadFromTheUsbSerialDeviceBehindThePathOrItsLink) {
    namespace fs = std::filesystem;
    const testsupport::TempFolder folder;
    const fs::path root = folder.Path();
    fs::create_directories(root / "dev/serial/by-id");
    for (const char* name : {"ttyUSB7", "ttyUSB8", "ttyS0"}) {
        std::ofstream(root / "dev" / name);
    }
    fs::create_symlink("../../ttyUSB7", root / "dev/serial/by-id/usb-Example_RS485-port0");
    const fs::path devices = root / "sys/bus/usb-serial/devices";
    fs::create_directories(devices / "ttyUSB7");
    fs::create_directories(devices / "ttyUSB8");
    std::ofstream(devices / "ttyUSB7/latency_timer") << "16\n";
    std::ofstream(devices / "ttyUSB8/latency_timer") << "fast\n";

    const std::string sys = root / "sys";
    EXPECT_EQ(ReadLatencyTimer(sys, root / "dev/ttyUSB7"), 16U);
    EXPECT_EQ(ReadLatencyTimer(sys, root / "dev/serial/by-id/usb-Example_RS485-port0"), 16U);
    EXPECT_EQ(ReadLatencyTimer(sys, root / "dev/ttyUSB8"), std::nullopt) << "not a number";
    EXPECT_EQ(ReadLatencyTimer(sys, root / "dev/ttyS0"), std::nullopt) << "no USB adapter";
    EXPECT_EQ(ReadLatencyTimer(sys, root / "dev/ttyUSB9"), std::nullopt) << "no device";
}

} // namespace
} // namespace ostrevan::kxd::test
