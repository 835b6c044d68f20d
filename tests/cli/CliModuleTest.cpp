// ostrevan-cli as a technician runs it, against the emulator over UDP on 127.0.0.1 and over
// its pty, and against the module inside the card libraries: scan finds a module whatever it
// was set to, a profile written reads back the same, a failing item stops the write and is
// named, and each kind of failure has its exit code. Every --json output is parsed.
#include "CliFixture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

using nlohmann::json;
using testsupport::CliRun;
using namespace testsupport::cli;

// A generous margin for the scan's attempts: the module must be found on a busy machine (two
// tests at once under ASan); the address ranges are narrow so that the attempts that must
// time out stay few.
const std::string kScanMargin = "400";
constexpr const char* kProfile = "[komunikace]\n"
                                 "adresa=33\n"
                                 "rychlost=19200\n"
                                 "parita=lichá\n"
                                 "protokol=Modbus RTU\n"
                                 "[vystupy]\n"
                                 "negace=0x0F0000F1\n"
                                 "pocatecni_stav=0x80000001\n"
                                 "doba_platnosti=42\n";
// The writes of kProfile as the module logs them, in order: 19200 Bd is rate code 5, odd
// parity 1, Modbus RTU 1; the words byte by byte from DOUT0-DOUT7 up.
const std::vector<std::string> kProfileWrites{
    "write item 63 = 33",  "write item 62 = 5", "write item 60 = 1", "write item 59 = 1",
    "write item 32 = 1",   "write item 35 = 0", "write item 38 = 0", "write item 41 = 128",
    "write item 34 = 241", "write item 37 = 0", "write item 40 = 0", "write item 43 = 15",
    "write item 52 = 42"};

TEST_F(CliTest, ScanFindsAModbusModuleAtAnUnknownAddressRateAndParityOverThePty) {
    StartEmulator({"--protocol", "modbus", "--parity", "odd", "--rate", "19200", "--address", "201",
                   "--no-udp"});
    const CliRun run = Run({"--com", "1", "scan", "--rates", "9600,19200", "--addresses", "200-202",
                            "--margin", kScanMargin, "--json"});
    ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err << Log();
    const json result = Parse(run);
    ASSERT_EQ(result["modules"].size(), 1U) << run.Out;
    const json& module = result["modules"][0];
    EXPECT_EQ(module["address"], 201);
    EXPECT_EQ(module["rate"], 19200);
    EXPECT_EQ(module["protocol"], "modbus");
    EXPECT_EQ(module["parity"], "odd");
    EXPECT_EQ(module["type"], "QV-815A");
    EXPECT_EQ(module["firmware"], "3.00");
    // Both rates with Torlink-2 and Modbus RTU at each parity, three addresses each; each
    // attempt waits the line time (Torlink-2 25 ms at 9600 Bd and 13 ms at 19200 Bd, Modbus RTU
    // 41 ms and 21 ms) and the margin.
    EXPECT_EQ(result["attempts"], 2 * 4 * 3);
    EXPECT_EQ(result["passes"], json::parse(R"([
        {"rate":9600,"protocol":"torlink2","parity":null,"timeout_ms":425,"attempts":3},
        {"rate":9600,"protocol":"modbus","parity":"even","timeout_ms":441,"attempts":3},
        {"rate":9600,"protocol":"modbus","parity":"odd","timeout_ms":441,"attempts":3},
        {"rate":9600,"protocol":"modbus","parity":"none","timeout_ms":441,"attempts":3},
        {"rate":19200,"protocol":"torlink2","parity":null,"timeout_ms":413,"attempts":3},
        {"rate":19200,"protocol":"modbus","parity":"even","timeout_ms":421,"attempts":3},
        {"rate":19200,"protocol":"modbus","parity":"odd","timeout_ms":421,"attempts":3},
        {"rate":19200,"protocol":"modbus","parity":"none","timeout_ms":421,"attempts":3}])"))
        << run.Out;
}

TEST_F(CliTest, ScanFindsATorlink2ModuleOverUdpAndSaysNothingFoundElsewhere) {
    StartEmulator({"--rate", "57600", "--address", "77"});
    const std::string port = std::to_string(emulator_->UdpPort());
    const std::vector<std::string> lan{"--interface", "lan", "--ip", "127.0.0.1", "--port", port};
    std::vector<std::string> args = lan;
    args.insert(args.end(), {"scan", "--rates", "38400,57600", "--addresses", "76-78", "--margin",
                             kScanMargin, "--json"});
    const CliRun found = Run(args);
    ASSERT_EQ(found.ExitCode, kOk) << found.Out << found.Err << Log();
    const json result = Parse(found);
    ASSERT_EQ(result["modules"].size(), 1U) << found.Out;
    EXPECT_EQ(result["modules"][0]["address"], 77);
    EXPECT_EQ(result["modules"][0]["rate"], 57600);
    EXPECT_EQ(result["modules"][0]["protocol"], "torlink2");

    args = lan;
    args.insert(args.end(), {"scan", "--rates", "57600", "--addresses", "0-3", "--json"});
    const CliRun none = Run(args);
    EXPECT_EQ(none.ExitCode, kNothingFound) << none.Out << none.Err;
    EXPECT_TRUE(Parse(none)["modules"].empty());
}

TEST_F(CliTest, ACardModuleSetToANewAddressAndRateIsFoundThere) {
    // The module inside the PCI card library: set it up through the tool, restart it, and
    // find it where it went.
    WriteProfile("card.ini", "[komunikace]\nadresa=9\nrychlost=38400\n");
    const CliRun write = Run({"--interface", "pci", "config", "write", folder_ / "card.ini"});
    ASSERT_EQ(write.ExitCode, kOk) << write.Out << write.Err;
    ASSERT_EQ(Run({"--interface", "pci", "restart"}).ExitCode, kOk);

    const CliRun old = Run({"--interface", "pci", "identify"});
    EXPECT_EQ(old.ExitCode, kConnection) << old.Out << old.Err;

    const CliRun scan = Run(
        {"--interface", "pci", "scan", "--rates", "9600,38400", "--addresses", "0-15", "--json"});
    ASSERT_EQ(scan.ExitCode, kOk) << scan.Out << scan.Err;
    const json result = Parse(scan);
    ASSERT_EQ(result["modules"].size(), 1U) << scan.Out;
    EXPECT_EQ(result["modules"][0]["address"], 9);
    EXPECT_EQ(result["modules"][0]["rate"], 38400);

    const CliRun identify =
        Run({"--interface", "pci", "--address", "9", "--rate", "38400", "identify", "--json"});
    ASSERT_EQ(identify.ExitCode, kOk) << identify.Out << identify.Err;
    EXPECT_EQ(Parse(identify)["name"], "QV-815A  v.3.00");
}

TEST_F(CliTest, AProfileWrittenReadsBackTheSame) {
    StartEmulator({"--address", "12", "--rate", "38400"});
    WriteProfile("line.ini", kProfile);
    std::vector<std::string> args = Lan("12", "38400");
    args.insert(args.end(), {"config", "write", folder_ / "line.ini", "--json"});
    const CliRun write = Run(args);
    ASSERT_EQ(write.ExitCode, kOk) << write.Out << write.Err << Log();
    EXPECT_EQ(Parse(write)["written"], json::parse("[63,62,60,59,32,35,38,41,34,37,40,43,52]"));
    ASSERT_TRUE(LogSettled()) << Log();
    EXPECT_EQ(Described("write item"), kProfileWrites) << Log();

    args = Lan("12", "38400");
    args.insert(args.end(), {"config", "read", "--json"});
    const CliRun read = Run(args);
    ASSERT_EQ(read.ExitCode, kOk) << read.Out << read.Err;
    EXPECT_EQ(Parse(read)["config"], json::parse(R"({"adresa":33,"rychlost":19200,
        "parita":"lichá","protokol":"Modbus RTU","negace":"0x0F0000F1",
        "pocatecni_stav":"0x80000001","doba_platnosti":42})"));

    // What config read prints for people is itself a profile that writes the same values.
    args = Lan("12", "38400");
    args.insert(args.end(), {"config", "read"});
    const CliRun printed = Run(args);
    ASSERT_EQ(printed.ExitCode, kOk);
    WriteProfile("printed.ini", printed.Out);
    args = Lan("12", "38400");
    args.insert(args.end(), {"config", "write", folder_ / "printed.ini"});
    EXPECT_EQ(Run(args).ExitCode, kOk) << printed.Out;
}

TEST_F(CliTest, AFailingItemStopsTheWriteAndIsNamed) {
    // The write of item 37 (negation of DOUT8-DOUT15) is refused with status 21.
    StartEmulator({"--fail", "0x67:37=21"});
    WriteProfile("line.ini", kProfile);
    std::vector<std::string> args = Lan("1", "9600");
    args.insert(args.end(), {"config", "write", folder_ / "line.ini", "--json"});
    const CliRun run = Run(args);
    EXPECT_EQ(run.ExitCode, kModuleError) << run.Out << run.Err;
    const json result = Parse(run);
    EXPECT_EQ(result["item"], 37);
    EXPECT_EQ(result["item_name"], "negace DOUT8-DOUT15");
    EXPECT_EQ(result["module_status"], 21);
    EXPECT_EQ(result["written"], json::parse("[63,62,60,59,32,35,38,41,34]"));
    ASSERT_TRUE(LogSettled()) << Log();
    // Nothing after the failing item reached the module: the refused write of 37 is the last
    // write it saw, and no read-back of 37 followed it.
    const std::vector<std::string> upTo37(kProfileWrites.begin(), kProfileWrites.begin() + 10);
    ASSERT_EQ(upTo37.back(), "write item 37 = 0");
    EXPECT_EQ(Described("write item"), upTo37) << Log();
    EXPECT_EQ(Described("read item"),
              (std::vector<std::string>{"read item 63", "read item 62", "read item 60",
                                        "read item 59", "read item 32", "read item 35",
                                        "read item 38", "read item 41", "read item 34"}))
        << Log();

    // For people: the item's number and name and the module's words.
    args = Lan("1", "9600");
    args.insert(args.end(), {"config", "write", folder_ / "line.ini"});
    const CliRun human = Run(args);
    EXPECT_EQ(human.ExitCode, kModuleError) << human.Out << human.Err;
    EXPECT_NE(human.Err.find("Položka 37 (negace DOUT8-DOUT15)"), std::string::npos) << human.Err;
}

TEST_F(CliTest, ExitCodesTellTheKindsOfFailureApart) {
    StartEmulator({"--corrupt-item", "52", "--fail", "0x64=5"});
    WriteProfile("line.ini", kProfile);
    WriteProfile("unknown.ini", "[komunikace]\nadresa=5\nrychlost=19200\nbarva=modrá\n");
    WriteProfile("range.ini", "[vystupy]\ndoba_platnosti=300\n");
    const auto lanAt = [this](const std::string& address, std::vector<std::string> tail) {
        std::vector<std::string> args = Lan(address, "9600");
        args.insert(args.end(), tail.begin(), tail.end());
        args.push_back("--json");
        return args;
    };
    const auto lan = [&lanAt](std::vector<std::string> tail) { return lanAt("1", tail); };
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        int ExitCode;
    };
    const std::vector<Case> cases{
        {"unknown option", lan({"identify", "--colour", "red"}), kBadInput},
        {"unknown profile key", lan({"config", "write", folder_ / "unknown.ini"}), kBadInput},
        {"value out of range", lan({"config", "write", folder_ / "range.ini"}), kBadInput},
        {"bad output word", lan({"outputs", "set", "0x1FFFFFFFF"}), kBadInput},
        {"no module at the address", lanAt("2", {"--udp-timeout", "1000", "identify"}),
         kConnection},
        {"module refuses the status read", lan({"status"}), kModuleError},
        {"read-back differs", lan({"config", "write", folder_ / "line.ini"}), kReadBack},
        {"module answers", lan({"outputs", "set", "0x80000001"}), kOk},
    };
    for (const Case& c : cases) {
        const std::size_t requestsBefore = Requests();
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name << "\n" << run.Out << run.Err;
        const json result = Parse(run);
        EXPECT_EQ(result["exit_code"], c.ExitCode) << c.Name;
        EXPECT_EQ(result["ok"], c.ExitCode == kOk) << c.Name;
        if (c.ExitCode != kOk) {
            EXPECT_FALSE(result["error"].get<std::string>().empty()) << c.Name;
        }
        if (c.ExitCode == kBadInput) {
            // Refused before anything was sent.
            ASSERT_TRUE(LogSettled()) << Log();
            EXPECT_EQ(Requests(), requestsBefore) << c.Name << "\n" << Log();
        }
        if (c.ExitCode == kReadBack) {
            // The emulator alters the lowest bit of what it reads back.
            EXPECT_EQ(result["item"], 52) << run.Out;
            EXPECT_EQ(result["item_name"], "doba platnosti") << run.Out;
            EXPECT_EQ(result["written_value"], 42) << run.Out;
            EXPECT_EQ(result["read_back"], 43) << run.Out;
        }
    }
    // The output word went out as the module's bytes: D1 0, then DOUT0-DOUT7 first.
    ASSERT_TRUE(LogSettled()) << Log();
    const std::vector<std::string> sets = Described("set outputs");
    EXPECT_EQ(sets, std::vector<std::string>{"set outputs 0x80000001"}) << Log();
    EXPECT_EQ(Count("cmd 0x01 param 0x40 data 00 01 00 00 80"), 1U) << Log();

    // For people: the item, what was written and what came back.
    std::vector<std::string> args = Lan("1", "9600");
    args.insert(args.end(), {"config", "write", folder_ / "line.ini"});
    const CliRun human = Run(args);
    EXPECT_EQ(human.ExitCode, kReadBack) << human.Out << human.Err;
    EXPECT_NE(human.Err.find("Položka 52 (doba platnosti): zapsáno 42, přečteno 43."),
              std::string::npos)
        << human.Err;
}

TEST_F(CliTest, CtrlCStopsAScanAndReportsWhatWasFound) {
    StartEmulator({"--address", "0", "--rate", "9600"});
    const std::string port = std::to_string(emulator_->UdpPort());
    testsupport::CliProcess scan(OSTREVAN_CLI_PROGRAM,
                                 {"--settings", folder_ / "none.ini", "--interface", "lan", "--ip",
                                  "127.0.0.1", "--port", port, "scan", "--rates", "9600",
                                  "--margin", kScanMargin, "--json"},
                                 {}, folder_.Path());
    // The module at address 0 answers the first attempt and its two further identification
    // requests; the first request to address 1 shows that address 0 is done. The rest of the
    // bus takes far longer than that.
    ASSERT_FALSE(emulator_->WaitForLine("addr 1 cmd").empty()) << Log();
    scan.Signal(SIGINT);
    const CliRun run = scan.Wait(std::chrono::seconds(20));
    ASSERT_EQ(run.ExitCode, kInterrupted) << run.Out << run.Err;
    const json result = Parse(run);
    EXPECT_TRUE(result["interrupted"].get<bool>());
    ASSERT_EQ(result["modules"].size(), 1U) << run.Out;
    EXPECT_EQ(result["modules"][0]["address"], 0);
    EXPECT_EQ(result["modules"][0]["type"], "QV-815A");
    EXPECT_LT(result["attempts"].get<int>(), 256);
}

// Lines of text, without the empty one after the last newline.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Waits (generously) until the child has printed `count` lines.
bool WaitForLines(const testsupport::CliProcess& process, std::size_t count) {
    return testsupport::WaitUntil([&] { return Lines(process.Out()).size() >= count; },
                                  std::chrono::seconds(10), std::chrono::milliseconds(20));
}

TEST_F(CliTest, StatusWatchPrintsEachChangeUntilCtrlC) {
    StartEmulator({});
    std::vector<std::string> args = Settings();
    const std::vector<std::string> lan = Lan("1", "9600");
    args.insert(args.end(), lan.begin(), lan.end());
    args.insert(args.end(), {"status", "--watch", "--json"});
    testsupport::CliProcess watch(OSTREVAN_CLI_PROGRAM, args, {}, folder_.Path());
    ASSERT_TRUE(WaitForLines(watch, 1)) << watch.Out() << Log();
    ASSERT_TRUE(emulator_->SendLine("set FN"));
    ASSERT_TRUE(WaitForLines(watch, 2)) << watch.Out() << Log();
    watch.Signal(SIGINT);
    const CliRun run = watch.Wait(std::chrono::seconds(20));
    EXPECT_EQ(run.ExitCode, kInterrupted) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    // Unchanged reads print nothing; the interruption ends the output.
    ASSERT_EQ(lines.size(), 3U) << run.Out;
    EXPECT_TRUE(json::parse(lines[2])["interrupted"].get<bool>()) << run.Out;
    EXPECT_EQ(json::parse(lines[2])["failed_reads"], 0) << run.Out;
    const json before = json::parse(lines[0]);
    const json after = json::parse(lines[1]);
    EXPECT_TRUE(before["bits"]["PWR"].get<bool>());
    EXPECT_FALSE(before["bits"]["FN"].get<bool>());
    EXPECT_TRUE(after["bits"]["FN"].get<bool>());
    EXPECT_EQ(after["status"].get<int>(), before["status"].get<int>() | 0x02);

    // "status clear" empties the register for the next read.
    args = Lan("1", "9600");
    args.insert(args.end(), {"status", "clear"});
    ASSERT_EQ(Run(args).ExitCode, kOk);
    args = Lan("1", "9600");
    args.insert(args.end(), {"status", "--json"});
    const CliRun cleared = Run(args);
    ASSERT_EQ(cleared.ExitCode, kOk) << cleared.Err;
    EXPECT_FALSE(Parse(cleared)["bits"]["FN"].get<bool>()) << cleared.Out;
}

TEST_F(CliTest, RunningOneWritesOneOutputFurtherEachStep) {
    StartEmulator({});
    std::vector<std::string> args = Lan("1", "9600");
    args.insert(args.end(), {"outputs", "running-one", "--steps", "3", "--json"});
    const CliRun run = Run(args);
    ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err;
    EXPECT_EQ(Parse(run)["steps"], 3);
    ASSERT_TRUE(LogSettled()) << Log();
    const std::string log = Log();
    const std::size_t first = log.find("param 0x40 data 00 01 00 00 00");
    const std::size_t second = log.find("param 0x40 data 00 02 00 00 00");
    const std::size_t third = log.find("param 0x40 data 00 04 00 00 00");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_LT(first, second) << log;
    EXPECT_LT(second, third) << log;
    EXPECT_NE(third, std::string::npos) << log;
    EXPECT_EQ(log.find("param 0x40 data 00 08 00 00 00"), std::string::npos) << log;
}

TEST_F(CliTest, RunningOneGoesOnAfterAFailedStepAndEndsWithExitCode4) {
    // The second output write is refused with status 21.
    StartEmulator({"--fail", "0x01:0x40@2=21"});
    std::vector<std::string> args = Lan("1", "9600");
    args.insert(args.end(), {"outputs", "running-one", "--steps", "3", "--json"});
    const CliRun run = Run(args);
    EXPECT_EQ(run.ExitCode, kModuleError) << run.Out << run.Err;
    const json result = Parse(run);
    EXPECT_EQ(result["steps"], 3) << run.Out;
    EXPECT_EQ(result["failed_steps"], 1) << run.Out;
    EXPECT_FALSE(result["interrupted"].get<bool>()) << run.Out;
    EXPECT_FALSE(result["ok"].get<bool>()) << run.Out;
    // The step after the failed one still went out.
    ASSERT_TRUE(LogSettled()) << Log();
    EXPECT_EQ(Described("set outputs"),
              (std::vector<std::string>{"set outputs 0x00000001", "set outputs 0x00000002",
                                        "set outputs 0x00000004"}))
        << Log();
}

TEST_F(CliTest, CtrlCStopsTheRunningOneWithExitCode130) {
    StartEmulator({});
    std::vector<std::string> args = Settings();
    const std::vector<std::string> lan = Lan("1", "9600");
    args.insert(args.end(), lan.begin(), lan.end());
    args.insert(args.end(), {"outputs", "running-one", "--json"});
    testsupport::CliProcess running(OSTREVAN_CLI_PROGRAM, args, {}, folder_.Path());
    // Two of its 32 steps (a step every 500 ms) have reached the module.
    ASSERT_FALSE(emulator_->WaitForLine("(set outputs 0x00000002)").empty()) << Log();
    running.Signal(SIGINT);
    const CliRun run = running.Wait(std::chrono::seconds(20));
    ASSERT_EQ(run.ExitCode, kInterrupted) << run.Out << run.Err;
    const json result = Parse(run);
    EXPECT_TRUE(result["interrupted"].get<bool>()) << run.Out;
    EXPECT_EQ(result["exit_code"], kInterrupted) << run.Out;
    EXPECT_EQ(result["failed_steps"], 0) << run.Out;
    const int steps = result["steps"].get<int>();
    EXPECT_GE(steps, 2) << run.Out;
    EXPECT_LT(steps, 32) << run.Out;
    // Nothing was written after the stop: a write cut short by it is the only one that may
    // have reached the module uncounted.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return Described("set outputs").size() >= static_cast<std::size_t>(steps);
    })) << Log();
    EXPECT_LE(Described("set outputs").size(), static_cast<std::size_t>(steps) + 1) << Log();
}

} // namespace
} // namespace ostrevan
