// The Windows build's binding and Transact through the Windows stand-in libraries against
// the Linux emulator program, which run-against-emulator.sh starts: the LAN converter over
// Winsock UDP on 127.0.0.1 (its port in OSTREVAN_E2E_UDP_PORT), and both COM interfaces
// through the Win32 communications functions: Torlink-2 on COM1, Modbus RTU with even parity
// on COM2 and without parity (two stop bits) on COM3, which the Wine prefix leads to the
// emulators' ptys.
#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "support/TransactExchange.h"
#include "transaction/Commands.h"
#include "transaction/ConfigItems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ostrevan {
namespace {

constexpr std::uint8_t kAddress = 1;
// Every exchange must be answered: generous, for a loaded machine and Wine's serial port.
constexpr std::uint32_t kTimeoutMs = 10000;

using testsupport::Transacted;

struct Interface {
    const char* name;
    std::uint8_t type;
    std::int32_t comPort;     // 0 for the LAN converter
    std::uint32_t parityCode; // the driver's code (0 none, 1 even)
};

void PrintTo(const Interface& interface, std::ostream* out) {
    *out << interface.name;
}

class WindowsDriversAgainstEmulator : public ::testing::TestWithParam<Interface> {
protected:
    void SetUp() override {
        const char* port = std::getenv("OSTREVAN_E2E_UDP_PORT");
        ASSERT_NE(port, nullptr) << "run through run-against-emulator.sh";
        DriverParamBlock params{};
        if (GetParam().type == 4) {
            PackParamText(params.data(), ip_.c_str());
            params[1] = std::atoi(port);
            params[2] = static_cast<std::int32_t>(kTimeoutMs);
            params[3] = 4;
        } else {
            params[0] = GetParam().comPort;
        }
        ASSERT_EQ(DriverInit(GetParam().type, handle_, params), 0);
        open_ = true;
        ASSERT_EQ(
            DriverSetConfig(GetParam().type, handle_, 9600, kTimeoutMs, 2, GetParam().parityCode),
            0);
    }
    void TearDown() override {
        if (open_) {
            EXPECT_EQ(DriverDone(GetParam().type, handle_), 0);
        }
    }

    testsupport::TransactExchange Send(std::uint8_t command, std::uint8_t param,
                                       std::array<std::uint8_t, 5> d = {}) {
        return Transacted(GetParam().type, handle_, kAddress, command, param, d);
    }

    std::string ip_ = "127.0.0.1";
    std::uint32_t handle_ = 0;
    bool open_ = false;
};

TEST_P(WindowsDriversAgainstEmulator, IdentifiesAndWritesWithReadBack) {
    const auto low = Send(command::kIdentify, command::kIdentifyNameLow);
    const auto high = Send(command::kIdentify, command::kIdentifyNameHigh);
    const auto version = Send(command::kIdentify, command::kIdentifyVersion);
    ASSERT_EQ(low.status, 0);
    EXPECT_EQ(low.Text() + high.Text(), "QV-815A ");
    EXPECT_EQ(version.Text(), "3.00");

    const std::uint8_t item = item::kValidityTime;
    const std::uint8_t value = static_cast<std::uint8_t>(45 + GetParam().type);
    EXPECT_EQ(Send(command::kWriteItem, 0, {0, item, item, value, value}).status, 0);
    const auto read = Send(command::kReadItem, 0, {0, item, item, 0, 0});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.d[3], value);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, WindowsDriversAgainstEmulator,
                         ::testing::Values(Interface{"LanConverter", 4, 0, 0},
                                           Interface{"ComTorlink2", 0, 1, 0},
                                           Interface{"ComModbusEven", 5, 2, 1},
                                           Interface{"ComModbusNone", 5, 3, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace ostrevan
