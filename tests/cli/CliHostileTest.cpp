// ostrevan-cli under hostile input and signals: files that are no regular files or too large,
// loose profiles, bytes that are not UTF-8, repeated options and bad addresses are refused
// with exit 2 and valid JSON before anything reaches the module; Ctrl-C and SIGTERM end a
// command after the exchange they came in, with what it did and exit 130.
#include "CliFixture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ostrevan {
namespace {

using nlohmann::json;
using testsupport::CliRun;
using namespace testsupport::cli;

// The order config write takes the items of a whole profile in.
const std::vector<int> kWriteOrder{63, 62, 60, 59, 32, 35, 38, 41, 34, 37, 40, 43, 52};

constexpr const char* kWholeProfile = "[komunikace]\n"
                                      "adresa=1\n"
                                      "rychlost=9600\n"
                                      "parita=sudá\n"
                                      "protokol=Torlink-2\n"
                                      "[vystupy]\n"
                                      "negace=0x0000000F\n"
                                      "pocatecni_stav=0x00000001\n"
                                      "doba_platnosti=7\n";

class CliHostileTest : public CliTest {
protected:
    std::string Fifo(const std::string& name) const {
        const std::string path = folder_ / name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        return path;
    }

    std::string LinkToZero(const std::string& name) const {
        const std::string path = folder_ / name;
        std::filesystem::create_symlink("/dev/zero", path);
        return path;
    }

    std::vector<std::string> LanWith(std::vector<std::string> tail) const {
        std::vector<std::string> args = Lan("1", "9600");
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    }
};

struct HostileCase {
    std::string Name;
    std::vector<std::string> Args; // --json is added
    int ExitCode;
};

TEST_F(CliHostileTest, HostileInputIsRefusedBeforeAnythingIsSentAndTheJsonParses) {
    StartEmulator({});
    std::filesystem::create_directory(folder_ / "folder");
    WriteProfile("large.ini", std::string(kWholeProfile) + std::string(70 * 1024, ';') + "\n");
    WriteProfile("wrong-section.ini", "[komunikace]\nadresa=1\nnegace=0x1\n");
    WriteProfile("no-section.ini", "adresa=1\n[komunikace]\nrychlost=9600\n");
    WriteProfile("hex-address.ini", "[komunikace]\nadresa=x10\n");
    WriteProfile("escape.ini", "[komunikace]\nparita=\x1b]0;title\x07\x1b[31m\n");
    WriteProfile("mixed.ini", "[komunikace]\nparita=sud\xC3\xA1\xE1\n");
    const std::string port = std::to_string(emulator_->UdpPort());
    const std::vector<HostileCase> cases{
        {"profile is a folder", LanWith({"config", "write", folder_ / "folder"}), kBadInput},
        {"profile is a FIFO", LanWith({"config", "write", Fifo("fifo.ini")}), kBadInput},
        {"profile is /dev/zero", LanWith({"config", "write", LinkToZero("zero.ini")}), kBadInput},
        {"profile too large", LanWith({"config", "write", folder_ / "large.ini"}), kBadInput},
        {"key in the wrong section", LanWith({"config", "write", folder_ / "wrong-section.ini"}),
         kBadInput},
        {"key before any section", LanWith({"config", "write", folder_ / "no-section.ini"}),
         kBadInput},
        {"address in hexadecimal", LanWith({"config", "write", folder_ / "hex-address.ini"}),
         kBadInput},
        {"escape bytes in a value", LanWith({"config", "write", folder_ / "escape.ini"}),
         kBadInput},
        {"UTF-8 and Windows-1250 mixed", LanWith({"config", "write", folder_ / "mixed.ini"}),
         kBadInput},
        {"option not UTF-8", LanWith({"--\xff", "identify"}), kBadInput},
        {"option repeated", LanWith({"--address", "2", "identify"}), kBadInput},
        {"address garbage",
         {"--interface", "lan", "--ip", "garbage", "--port", port, "identify"},
         kBadInput},
        {"settings missing", {"--settings", folder_ / "missing.ini", "identify"}, kBadInput},
        {"settings a folder", {"--settings", folder_ / "folder", "identify"}, kBadInput},
        {"settings a FIFO", {"--settings", Fifo("fifo-settings.ini"), "identify"}, kBadInput},
        {"settings /dev/zero",
         {"--settings", LinkToZero("zero-settings.ini"), "identify"},
         kBadInput},
    };
    for (const HostileCase& c : cases) {
        std::vector<std::string> args = c.Args;
        args.push_back("--json");
        const std::size_t requestsBefore = Requests();
        const CliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name << "\n" << run.Out << run.Err;
        const json result = Parse(run);
        EXPECT_EQ(result["exit_code"], c.ExitCode) << c.Name;
        EXPECT_FALSE(result["error"].get<std::string>().empty()) << c.Name;
        ASSERT_TRUE(LogSettled()) << Log();
        EXPECT_EQ(Requests(), requestsBefore) << c.Name << "\n" << Log();
    }
    EXPECT_EQ(Count("write item"), 0U) << Log();

    // For people, nothing of a value reaches the terminal raw.
    const CliRun human = Run(LanWith({"config", "write", folder_ / "escape.ini"}));
    EXPECT_EQ(human.ExitCode, kBadInput);
    EXPECT_NE(human.Err.find("Řádek 2"), std::string::npos) << human.Err;
    EXPECT_EQ(human.Err.find('\x1b'), std::string::npos) << human.Err;
    EXPECT_EQ(human.Err.find('\x07'), std::string::npos) << human.Err;
}

TEST_F(CliHostileTest, AWindows1250ProfileIsWrittenAsMeant) {
    StartEmulator({});
    WriteProfile("cp1250.ini", "[komunikace]\r\nparita=lich\xE1\r\n");
    const CliRun write = Run(LanWith({"config", "write", folder_ / "cp1250.ini", "--json"}));
    ASSERT_EQ(write.ExitCode, kOk) << write.Out << write.Err;
    EXPECT_EQ(Parse(write)["written"], json::parse("[60]"));
    const CliRun read = Run(LanWith({"config", "read", "--json"}));
    ASSERT_EQ(read.ExitCode, kOk) << read.Out << read.Err;
    EXPECT_EQ(Parse(read)["config"]["parita"], "lichá");
}

TEST_F(CliHostileTest, CardFilesThatAreNoRegularFilesChangeNothing) {
    // The PCI card's module keeps its memory and its status lines in the state folder; the
    // emulator keeps its memory there too.
    Fifo("KXD310.status");
    LinkToZero("KXD310.module");
    Fifo("emulator.module");
    StartEmulator({});
    const CliRun card = Run({"--interface", "pci", "identify", "--json"});
    EXPECT_EQ(card.ExitCode, kOk) << card.Out << card.Err;
    EXPECT_EQ(Parse(card)["address"], 1);
    const CliRun status = Run({"--interface", "pci", "status", "--json"});
    EXPECT_EQ(status.ExitCode, kOk) << status.Out << status.Err;
    EXPECT_TRUE(Parse(status)["bits"]["PWR"].get<bool>());
    const CliRun lan = Run(LanWith({"identify", "--json"}));
    EXPECT_EQ(lan.ExitCode, kOk) << lan.Out << lan.Err;
}

TEST_F(CliHostileTest, ASignalStopsADelayedWriteAfterTheItemsWrittenSoFar) {
    StartEmulator({"--delay-ms", "300"});
    WriteProfile("whole.ini", kWholeProfile);
    for (const int signal : {SIGINT, SIGTERM}) {
        // Stopped once the write of the third item has reached the module: the first two are
        // written and verified by then.
        const std::string third = "write item " + std::to_string(kWriteOrder[2]);
        const std::size_t logStart = Log().size();
        const auto logOfThisRun = [&] { return Log().substr(logStart); };
        std::vector<std::string> args = Settings();
        const std::vector<std::string> lan =
            LanWith({"config", "write", folder_ / "whole.ini", "--json"});
        args.insert(args.end(), lan.begin(), lan.end());
        testsupport::CliProcess write(OSTREVAN_CLI_PROGRAM, args, {}, folder_.Path());
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return logOfThisRun().find(third) != std::string::npos; },
                                   std::chrono::seconds(30)))
            << Log();
        write.Signal(signal);
        // The hang bound is one UDP time-out (the default 1000 ms) and far more: the delayed
        // replies of the whole profile alone would take 8 s.
        const CliRun run = write.Wait(std::chrono::seconds(30));
        ASSERT_EQ(run.ExitCode, kInterrupted) << signal << "\n" << run.Out << run.Err;
        const json result = Parse(run);
        EXPECT_TRUE(result["interrupted"].get<bool>()) << run.Out;
        const std::vector<int> written = result["written"].get<std::vector<int>>();
        ASSERT_GE(written.size(), 2U) << run.Out;
        ASSERT_LT(written.size(), kWriteOrder.size()) << run.Out;
        EXPECT_TRUE(std::equal(written.begin(), written.end(), kWriteOrder.begin())) << run.Out;
        // Nothing after the item the stop came in (which may have gone out unverified)
        // reached the module.
        ASSERT_TRUE(LogSettled()) << Log();
        for (std::size_t later = written.size() + 1; later < kWriteOrder.size(); ++later) {
            const std::string item = "(write item " + std::to_string(kWriteOrder[later]) + " =";
            EXPECT_EQ(logOfThisRun().find(item), std::string::npos) << item << "\n" << Log();
        }
    }
}

TEST_F(CliHostileTest, ASignalStopsAWatchWaitingOnADeadLink) {
    // Every fourth reply is lost: the three of the identification arrive, the first status
    // read waits out a UDP time-out of a minute.
    StartEmulator({"--drop-every", "4"});
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::size_t before = Count("reply dropped on purpose");
        std::vector<std::string> args = Settings();
        const std::vector<std::string> lan =
            LanWith({"--udp-timeout", "60000", "status", "--watch", "--json"});
        args.insert(args.end(), lan.begin(), lan.end());
        testsupport::CliProcess watch(OSTREVAN_CLI_PROGRAM, args, {}, folder_.Path());
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return Count("reply dropped on purpose") > before; }, std::chrono::seconds(30)))
            << Log();
        watch.Signal(signal);
        // Far less than the minute the read would otherwise wait.
        const CliRun run = watch.Wait(std::chrono::seconds(30));
        ASSERT_EQ(run.ExitCode, kInterrupted) << signal << "\n" << run.Out << run.Err;
        const json result = Parse(run);
        EXPECT_TRUE(result["interrupted"].get<bool>()) << run.Out;
        EXPECT_EQ(result["reads"], 0) << run.Out;
        EXPECT_EQ(result["failed_reads"], 0) << run.Out;
    }
}

TEST_F(CliHostileTest, AWatchReportsEachFailedReadAndEndsWithItsCode) {
    // From the third status read on, every one is refused.
    StartEmulator({"--fail", "0x64@3+=7"});
    std::vector<std::string> args = Settings();
    const std::vector<std::string> lan = LanWith({"status", "--watch", "--json"});
    args.insert(args.end(), lan.begin(), lan.end());
    testsupport::CliProcess watch(OSTREVAN_CLI_PROGRAM, args, {}, folder_.Path());
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return watch.Out().find("\"ok\":false") != std::string::npos; },
        std::chrono::seconds(30)))
        << watch.Out() << Log();
    watch.Signal(SIGINT);
    const CliRun run = watch.Wait(std::chrono::seconds(30));
    EXPECT_EQ(run.ExitCode, kModuleError) << run.Out << run.Err;
    std::vector<json> lines;
    std::size_t start = 0;
    for (std::size_t end = run.Out.find('\n'); end != std::string::npos;
         end = run.Out.find('\n', start)) {
        lines.push_back(json::parse(run.Out.substr(start, end - start)));
        start = end + 1;
    }
    ASSERT_GE(lines.size(), 3U) << run.Out;
    EXPECT_TRUE(lines.front()["ok"].get<bool>()) << run.Out;
    EXPECT_EQ(lines[1]["module_status"], 7) << run.Out;
    EXPECT_EQ(lines[1]["exit_code"], kModuleError) << run.Out;
    EXPECT_EQ(lines.back()["exit_code"], kModuleError) << run.Out;
    EXPECT_GE(lines.back()["failed_reads"].get<int>(), 1) << run.Out;
}

} // namespace
} // namespace ostrevan
