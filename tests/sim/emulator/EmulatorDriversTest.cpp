// The program's own binding and Transact, through each stand-in library that reaches a module
// over a real transport, against the emulator program: the LAN converter over UDP on
// 127.0.0.1, both COM interfaces over the emulator's pty.
#include "emulator/EmulatorProcess.h"
#include "module/Module.h"

#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"
#include "support/TransactExchange.h"

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace ostrevan::sim::emulator::testing {
namespace {

constexpr std::uint8_t kAddress = 3;
// The library's time-out: generous where every exchange must be answered, so that a loaded
// machine cannot fail one; short where a dropped reply has to end in a time-out, though still
// above the dialogs' 500 ms at 9600 Bd, since the answered exchanges of that run must beat it.
constexpr std::uint32_t kGenerousTimeoutMs = 10000;
constexpr std::uint32_t kShortTimeoutMs = 1000;
// The stand-in libraries' own code for an exchange that got no reply in time.
constexpr std::uint8_t kTimeoutStatus = 1;
// Their codes for a reply whose frame is damaged: the LAN converter's datagram came, the
// serial line carried bytes that made no frame.
constexpr std::uint8_t kChecksumStatus = 3;
constexpr std::uint8_t kNoValidFrameStatus = 19;

using Exchange = testsupport::TransactExchange;

struct Interface {
    std::string name;
    std::uint8_t type;
    std::vector<std::string> module; // emulator options that make the module fit
    std::uint32_t parityCode;        // the driver's code (0 none, 1 even, 2 odd)
    std::uint8_t garbledStatus;      // the library's code for a reply that makes no frame
};

void PrintTo(const Interface& interface, std::ostream* out) {
    *out << interface.name;
}

class EmulatorThroughDrivers : public ::testing::TestWithParam<Interface> {
protected:
    void TearDown() override {
        if (open_) {
            DriverDone(GetParam().type, handle_);
        }
        if (process_) {
            EXPECT_TRUE(process_->Stop(SIGTERM)) << process_->Output();
        }
    }

    void StartAndConnect(std::vector<std::string> extra,
                         std::uint32_t timeoutMs = kGenerousTimeoutMs) {
        const auto& interface = GetParam();
        std::vector<std::string> args = interface.module;
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--address", std::to_string(kAddress), "--state-dir", dir_});
        std::string error;
        process_ = EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, args, dir_, error);
        ASSERT_NE(process_, nullptr) << error;

        // COM port 1 is the emulator's pty; the LAN converter is at its UDP port.
        com1_.emplace("KXD_COM1", process_->PtyPath());
        DriverParamBlock params{};
        if (interface.type == 4) {
            PackParamText(params.data(), ip_.c_str());
            params[1] = process_->UdpPort();
            params[2] = static_cast<std::int32_t>(timeoutMs);
            params[3] = 4;
        } else {
            params[0] = 1;
        }
        ASSERT_EQ(DriverInit(interface.type, handle_, params), 0);
        open_ = true;
        ASSERT_EQ(
            DriverSetConfig(interface.type, handle_, 9600, timeoutMs, 2, interface.parityCode), 0);
    }

    Exchange Send(std::uint8_t command, std::uint8_t param, std::array<std::uint8_t, 5> d = {}) {
        return testsupport::Transacted(GetParam().type, handle_, kAddress, command, param, d);
    }

    std::string ErrorWords(std::uint8_t status) {
        TextBuffer text{};
        ErrorText(GetParam().type, status, text);
        std::string words;
        for (std::size_t i = 0; i < kTextSlotsUsed && text[i] != 0; ++i) {
            words += static_cast<char>(text[i]);
        }
        return words;
    }

    testsupport::TempFolder folder_{"emulator-drv"};
    const std::string& dir_ = folder_.Path();
    std::optional<testsupport::ScopedEnvironmentVariable> com1_;
    std::string ip_ = "127.0.0.1";
    std::unique_ptr<EmulatorProcess> process_;
    std::uint32_t handle_ = 0;
    bool open_ = false;
};

TEST_P(EmulatorThroughDrivers, IdentifiesAndWritesWithReadBack) {
    StartAndConnect({"--type", "817", "--firmware", "2.10"});
    const Exchange low = Send(command::kIdentify, command::kIdentifyNameLow);
    const Exchange high = Send(command::kIdentify, command::kIdentifyNameHigh);
    const Exchange version = Send(command::kIdentify, command::kIdentifyVersion);
    ASSERT_EQ(low.status, 0) << ErrorWords(low.status) << process_->Output();
    EXPECT_EQ(low.Text() + high.Text(), "QV-817A ");
    EXPECT_EQ(version.Text(), "2.10");

    const std::uint8_t item = item::kValidityTime;
    EXPECT_EQ(Send(command::kWriteItem, 0, {0, item, item, 45, 45}).status, 0);
    const Exchange read = Send(command::kReadItem, 0, {0, item, item, 0, 0});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.d[3], 45);
}

TEST_P(EmulatorThroughDrivers, DroppedReplyIsATimeOutAndTheNextExchangeWorks) {
    StartAndConnect({"--drop-every", "2"}, kShortTimeoutMs);
    EXPECT_EQ(Send(command::kReadStatus, 0).status, 0) << process_->Output();

    const Exchange lost = Send(command::kReadStatus, 0);
    EXPECT_EQ(lost.status, kTimeoutStatus);
    EXPECT_EQ(lost.d, (std::array<std::uint8_t, 5>{}));
    EXPECT_FALSE(ErrorWords(lost.status).empty());

    const Exchange next = Send(command::kReadStatus, 0);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.d[1] & statusbit::kPWR, statusbit::kPWR);
}

TEST_P(EmulatorThroughDrivers, RefusalReachesTheCallerAsItsStatus) {
    StartAndConnect({"--fail", "0x65=23"});
    const Exchange refused = Send(command::kClearStatus, 0);
    EXPECT_EQ(refused.status, 23);
    EXPECT_EQ(refused.d, (std::array<std::uint8_t, 5>{}));
}

// Bytes that make no frame are told apart from silence.
TEST_P(EmulatorThroughDrivers, GarbledReplyIsNotTakenForSilence) {
    StartAndConnect({"--garble-every", "2"}, kShortTimeoutMs);
    EXPECT_EQ(Send(command::kReadStatus, 0).status, 0) << process_->Output();
    const Exchange garbled = Send(command::kReadStatus, 0);
    EXPECT_EQ(garbled.status, GetParam().garbledStatus) << ErrorWords(garbled.status);
    EXPECT_EQ(garbled.d, (std::array<std::uint8_t, 5>{}));
}

// Every reply comes a little after the driver has given up on it, so it meets the next
// request on its way: an exchange may time out, but never end well with another's data.
TEST_P(EmulatorThroughDrivers, ReplyHeldPastTheTimeOutNeverAnswersTheNextRequest) {
    StartAndConnect({"--delay-ms", "700"}, 500);
    struct Asked {
        std::uint8_t command;
        std::uint8_t param;
        std::array<std::uint8_t, 5> d;
        std::array<std::uint8_t, 5> answer; // D1..D5 of its own reply
    };
    // Two item reads in a row differ only in their item; 9600 Bd is rate code 4.
    const std::uint8_t address = item::kAddress;
    const std::uint8_t rate = item::kBaudCode;
    const std::vector<Asked> requests{
        {command::kReadItem,
         0,
         {0, address, address, 0, 0},
         {0, address, address, kAddress, kAddress}},
        {command::kReadItem, 0, {0, rate, rate, 0, 0}, {0, rate, rate, 4, 4}},
        {command::kIdentify, command::kIdentifyNameLow, {}, {0, 'Q', 'V', '-', '8'}},
        {command::kIdentify, command::kIdentifyVersion, {}, {0, '3', '.', '0', '0'}},
    };
    for (int round = 0; round < 10; ++round) {
        const Asked& asked = requests[static_cast<std::size_t>(round) % requests.size()];
        const Exchange got = Send(asked.command, asked.param, asked.d);
        if (got.status == 0) {
            EXPECT_EQ(got.d, asked.answer) << "request " << round;
        } else {
            EXPECT_EQ(got.status, kTimeoutStatus)
                << "request " << round << ": " << ErrorWords(got.status);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, EmulatorThroughDrivers,
    ::testing::Values(
        Interface{"LanConverter", 4, {}, 0, kChecksumStatus},
        Interface{"ComTorlink2", 0, {}, 0, kNoValidFrameStatus},
        Interface{
            "ComModbusOdd", 5, {"--protocol", "modbus", "--parity", "odd"}, 2, kNoValidFrameStatus},
        Interface{"ComModbusNone",
                  5,
                  {"--protocol", "modbus", "--parity", "none"},
                  0,
                  kNoValidFrameStatus},
        Interface{"ComModbusEven", 5, {"--protocol", "modbus"}, 1, kNoValidFrameStatus}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace ostrevan::sim::emulator::testing
