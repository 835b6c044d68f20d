// The Modbus RTU frame of the module's function 0x45 checked by an outside Modbus stack,
// Debian's pymodbus (tests/kxd/pymodbus_peer.py): pymodbus as the master against the
// emulator on its pty, and pymodbus as the slave on a pseudo-terminal of its own for
// KXDMCOM.DLL, driven through the program's binding and Transact. Loopback only.
#include "DriverSession.h"

#include "driver/ResultCodes.h"
#include "emulator/EmulatorProcess.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "transaction/Commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace ostrevan::kxd::test {
namespace {

namespace code = ostrevan::code;

constexpr std::uint8_t kModbusCom = 5;
constexpr std::uint32_t kMustAnswerMs = 5000;
constexpr std::uint32_t kNoParityCode = 0;

// The peer script run by the system's own interpreter, where Debian installs pymodbus. Its
// output goes to a file; closing its standard input (Finish) ends a slave.
class Peer {
public:
    Peer(const testsupport::TempFolder& folder, const std::string& arguments)
        : output_(folder / "peer.out"),
          pipe_(::popen((std::string(OSTREVAN_DEBIAN_PYTHON) + " " + OSTREVAN_PYMODBUS_PEER + " " +
                         arguments + " > " + output_ + " 2>&1")
                            .c_str(),
                        "w")) {}
    ~Peer() { Finish(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Started() const { return pipe_ != nullptr; }
    // Its exit code once it has ended; -1 when it failed.
    int Finish() {
        if (pipe_ == nullptr) {
            return -1;
        }
        const int status = ::pclose(pipe_);
        pipe_ = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const { return ReadText(output_); }

    static std::string ReadText(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string output_;
    std::FILE* pipe_;
};

// pymodbus as the master asks the emulator for its identification, writes and reads back an
// item, and sends a standard function the module refuses with exception 0x01: every reply
// frame must be one pymodbus takes, and every request one the strict emulator answers.
TEST(PymodbusInterop, PymodbusAsMasterIsAnsweredByTheEmulator) {
    const testsupport::TempFolder folder("ostrevan-pymodbus");
    std::string error;
    auto emulator = sim::emulator::EmulatorProcess::Start(
        OSTREVAN_EMULATOR_PROGRAM,
        {"--strict", "--no-udp", "--protocol", "modbus", "--parity", "none", "--rate", "9600",
         "--address", "1", "--state-dir", folder.Path()},
        folder.Path(), error);
    ASSERT_NE(emulator, nullptr) << error;
    Peer master(folder, "master " + emulator->PtyPath());
    ASSERT_TRUE(master.Started());
    const int exitCode = master.Finish();
    EXPECT_EQ(exitCode, 0) << master.Output() << emulator->Output();
    EXPECT_NE(master.Output().find("ok a standard function refused with exception 0x01"),
              std::string::npos)
        << master.Output();
    EXPECT_EQ(emulator->Output().find("ignored:"), std::string::npos) << emulator->Output();
    EXPECT_TRUE(emulator->Stop(SIGTERM)) << emulator->Output();
}

// pymodbus as the slave answers KXDMCOM.DLL's requests as the module does: identification,
// an item written and read back, and a Command it does not know with exception 0x01.
TEST(PymodbusInterop, KxdmcomIsAnsweredByPymodbusAsSlave) {
    const testsupport::TempFolder folder("ostrevan-pymodbus");
    const std::string named = folder / "device";
    Peer slave(folder, "slave " + named);
    ASSERT_TRUE(slave.Started());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(named); },
                                       std::chrono::seconds(30)))
        << slave.Output();
    const std::string device = Peer::ReadText(named);
    {
        const ScopedEnv com("KXD_COM9", device);
        DriverSession session(kModbusCom);
        DriverParamBlock params{};
        params[0] = 9;
        ASSERT_EQ(session.Init(params), 0) << device;
        ASSERT_EQ(session.SetConfig(9600, kMustAnswerMs, kNoParityCode), 0);
        EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
        EXPECT_EQ(session.Send(1, command::kIdentify, 1).Text(), "15A ");
        EXPECT_EQ(session.Send(1, command::kIdentify, 2).Text(), "3.00");
        EXPECT_EQ(session.WriteItem(1, 41, 0x55).status, 0);
        EXPECT_EQ(session.ReadItem(1, 41).d[3], 0x55);
        EXPECT_EQ(session.Send(1, 0x99, 0).status, code::kModbusIllegalFunction);
    }
    EXPECT_EQ(slave.Finish(), 0) << slave.Output();
    EXPECT_NE(slave.Output().find("answered 6 requests"), std::string::npos) << slave.Output();
}

} // namespace
} // namespace ostrevan::kxd::test
