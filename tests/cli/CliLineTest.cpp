// ostrevan-cli on lines as they are in the field, against a strict emulator (it ignores a
// request that comes sooner than the standard's silence after its reply): every exchange at
// 1200 and 9600 Bd, a module slower than the scan's attempts, a module that refuses the
// identification, an adapter pulled out under each command (the pty's far end closed),
// diagnose's verdict on a silent line, and the addresses a Modbus RTU bus cannot reach.
#include "CliFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ostrevan {
namespace {

using nlohmann::json;
using testsupport::CliRun;
using namespace testsupport::cli;

constexpr const char* kOutputsProfile = "[komunikace]\n"
                                        "adresa=1\n"
                                        "[vystupy]\n"
                                        "negace=0x0000000F\n"
                                        "pocatecni_stav=0x00000001\n"
                                        "doba_platnosti=7\n";

// The pty as COM1 with the protocol (and even parity for Modbus RTU) at the rate.
std::vector<std::string> Com(const std::string& protocol, const std::string& rate,
                             std::vector<std::string> tail) {
    std::vector<std::string> args{"--com", "1", "--protocol", protocol, "--rate", rate};
    if (protocol == "modbus") {
        args.insert(args.end(), {"--parity", "sudá"});
    }
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
}

TEST_F(CliTest, EveryExchangeReachesAStrictModuleAt1200And9600Bd) {
    WriteProfile("outputs.ini", kOutputsProfile);
    for (const std::string rate : {"1200", "9600"}) {
        for (const std::string protocol : {"torlink2", "modbus"}) {
            SCOPED_TRACE(protocol + " at " + rate + " Bd");
            StartEmulator({"--protocol", protocol, "--parity", "even", "--rate", rate, "--no-udp"});
            for (const std::vector<std::string>& command :
                 {std::vector<std::string>{"identify"},
                  {"config", "write", folder_ / "outputs.ini"},
                  {"config", "read"},
                  {"outputs", "set", "0x00000081"},
                  {"status"},
                  {"status", "clear"},
                  {"restart"}}) {
                const CliRun run = Run(Com(protocol, rate, command));
                EXPECT_EQ(run.ExitCode, kOk) << command[0] << "\n" << run.Out << run.Err << Log();
            }
            EXPECT_EQ(Count("ignored:"), 0U) << Log();
            EXPECT_TRUE(emulator_->Stop(SIGTERM)) << Log();
            emulator_.reset();
        }
    }
}

struct SlowCase {
    const char* Name;
    std::vector<std::string> Emulator;
    std::vector<std::string> Scan; // the interface and the scan's options
    int Address;
    bool Late; // found by its late reply, not within its attempt
};

// A module that answers after 200 ms, far beyond an attempt at 115200 Bd (24 ms): its late
// reply shows where it is, and it is asked again with the connection's own time-out. At the
// last address of the range the scan waits that long anyway.
TEST_F(CliTest, ScanFindsAModuleThatAnswersAfterItsAttempt) {
    const std::vector<SlowCase> cases{
        {"Modbus RTU, the whole bus by default",
         {"--protocol", "modbus", "--parity", "even", "--rate", "115200", "--address", "77",
          "--no-udp"},
         {"--com", "1", "scan", "--rates", "115200", "--protocol", "modbus", "--parity", "sudá"},
         77,
         true},
        {"Modbus RTU, the last address of the range",
         {"--protocol", "modbus", "--parity", "even", "--rate", "115200", "--address", "9",
          "--no-udp"},
         {"--com", "1", "scan", "--rates", "115200", "--protocol", "modbus", "--parity", "sudá",
          "--addresses", "0-9"},
         9,
         false},
        {"Torlink-2 over the pty",
         {"--protocol", "torlink2", "--rate", "115200", "--address", "5", "--no-udp"},
         {"--com", "1", "scan", "--rates", "115200", "--protocol", "torlink2", "--addresses",
          "0-20"},
         5,
         true},
    };
    for (const SlowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> emulator = c.Emulator;
        emulator.insert(emulator.end(), {"--delay-ms", "200"});
        StartEmulator(emulator);
        std::vector<std::string> args = c.Scan;
        args.push_back("--json");
        const CliRun run = Run(args);
        ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err << Log();
        const json result = Parse(run);
        ASSERT_EQ(result["modules"].size(), 1U) << run.Out;
        const json& module = result["modules"][0];
        EXPECT_EQ(module["address"], c.Address);
        EXPECT_TRUE(module["identified"].get<bool>()) << run.Out;
        EXPECT_EQ(module["type"], "QV-815A");
        EXPECT_EQ(module["late"], c.Late) << run.Out;
        EXPECT_TRUE(emulator_->Stop(SIGTERM)) << Log();
        emulator_.reset();
    }
}

// Over the LAN converter the late datagram shows the module the same way.
TEST_F(CliTest, ScanFindsASlowModuleBehindTheLanConverter) {
    StartEmulator({"--rate", "115200", "--address", "12", "--delay-ms", "200"});
    const CliRun run = Run({"--interface", "lan", "--ip", "127.0.0.1", "--port",
                            std::to_string(emulator_->UdpPort()), "--udp-timeout", "1000", "scan",
                            "--rates", "115200", "--addresses", "0-30", "--json"});
    ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err << Log();
    const json result = Parse(run);
    ASSERT_EQ(result["modules"].size(), 1U) << run.Out;
    EXPECT_EQ(result["modules"][0]["address"], 12);
    EXPECT_TRUE(result["modules"][0]["identified"].get<bool>()) << run.Out;
    EXPECT_TRUE(result["modules"][0]["late"].get<bool>()) << run.Out;
}

// A module that answers every identification with a refusal answers all the same: it is
// listed with the library's words for the refusal, and the scan succeeds.
TEST_F(CliTest, ScanListsAModuleThatRefusesTheIdentification) {
    struct Case {
        const char* Name;
        std::vector<std::string> Emulator;
        std::string Protocol;
        int Refusal;
        std::string Text;
    };
    const std::vector<Case> cases{
        {"a Modbus exception",
         {"--protocol", "modbus", "--parity", "even", "--modbus-exception", "3"},
         "modbus",
         15,
         "Modbus: chybná data požadavku"},
        {"a status of the module's own",
         {"--protocol", "torlink2", "--fail", "0xC8=20"},
         "torlink2",
         20,
         "Modul odmítl příkaz: neznámý příkaz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> emulator = c.Emulator;
        emulator.insert(emulator.end(), {"--address", "4", "--no-udp"});
        StartEmulator(emulator);
        const std::vector<std::string> scan =
            Com(c.Protocol, "9600", {"scan", "--rates", "9600", "--addresses", "3-5"});
        std::vector<std::string> args = scan;
        args.push_back("--json");
        const CliRun run = Run(args);
        ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err << Log();
        const json result = Parse(run);
        ASSERT_EQ(result["modules"].size(), 1U) << run.Out;
        const json& module = result["modules"][0];
        EXPECT_EQ(module["address"], 4);
        EXPECT_FALSE(module["identified"].get<bool>());
        EXPECT_EQ(module["refusal"], c.Refusal) << run.Out;
        EXPECT_EQ(module["refusal_text"], c.Text) << run.Out;

        const CliRun human = Run(scan);
        EXPECT_EQ(human.ExitCode, kOk);
        EXPECT_NE(human.Out.find("adresa 4, 9600 Bd, "), std::string::npos) << human.Out;
        EXPECT_NE(human.Out.find(", identifikaci odmítl: " + c.Text), std::string::npos)
            << human.Out;
        EXPECT_TRUE(emulator_->Stop(SIGTERM)) << Log();
        emulator_.reset();
    }
}

struct UnplugCase {
    const char* Name;
    std::uint32_t HangUpAfter; // requests the pty takes before it closes
    std::vector<std::string> Args;
    std::vector<std::string> Said; // on the standard output or error, beside the device
};

// The pty's far end closes under each command, as an adapter pulled out: exit 3, with the
// device named, and what was done or found before.
TEST_F(CliTest, AnAdapterPulledOutEndsEachCommandWithExit3NamingTheDevice) {
    WriteProfile("outputs.ini", kOutputsProfile);
    const std::vector<UnplugCase> cases{
        // Identification, then item 63 written and read back; item 32 under way.
        {"config write",
         6,
         Com("torlink2", "9600", {"--address", "3", "config", "write", folder_ / "outputs.ini"}),
         {"Položka 63 (adresa) zapsána a ověřena.", "Položka 32 (počáteční stav DOUT0-DOUT7): "}},
        // Addresses 0-2 silent, 3 identified (three requests), then the next address.
        {"scan",
         7,
         Com("torlink2", "9600", {"scan", "--rates", "9600", "--addresses", "0-20"}),
         {"adresa 3, 9600 Bd, Torlink-2, QV-815A, firmware 3.00", "Nalezeno modulů: 1"}},
        {"status --watch",
         5,
         Com("torlink2", "9600", {"--address", "3", "status", "--watch"}),
         {"Status registr 0x"}},
        {"outputs running-one",
         5,
         Com("torlink2", "9600", {"--address", "3", "outputs", "running-one"}),
         {"Krok 1: DOUT0 zapsán"}},
        // Silence at address 9, then the search at every rate: the second attempt of it.
        {"diagnose",
         3,
         Com("torlink2", "9600", {"--address", "9", "diagnose", "--addresses", "0-20"}),
         {"Na lince je ticho", "Hledání skončilo chybou: "}},
    };
    for (const UnplugCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartEmulator({"--address", "3", "--rate", "9600", "--no-udp", "--hang-up-after",
                       std::to_string(c.HangUpAfter)});
        const std::string device = emulator_->PtyPath();
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, kConnection) << run.Out << run.Err << Log();
        const std::string said = run.Out + run.Err;
        EXPECT_NE(said.find("COM1: převodník " + device + " byl odpojen"), std::string::npos)
            << said;
        for (const std::string& part : c.Said) {
            EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
        }
        EXPECT_TRUE(emulator_->Stop(SIGTERM)) << Log();
        emulator_.reset();
    }
}

// Nothing at the address: the verdict on the address at every rate, protocol and parity comes
// first, then the whole bus at the configured rate, announced with its time, and a pointer to
// the nine rates. On Modbus RTU address 0 is explained as the broadcast address.
TEST_F(CliTest, DiagnoseGivesItsVerdictOnASilentLineBeforeSearchingTheBus) {
    StartEmulator({"--rate", "19200", "--address", "50", "--no-udp"});
    const std::vector<std::string> args =
        Com("modbus", "9600", {"--address", "1", "diagnose", "--addresses", "0-3"});
    const CliRun human = Run(args);
    EXPECT_EQ(human.ExitCode, kNothingFound) << human.Out << human.Err << Log();
    const std::vector<std::string> order{
        "Na lince je ticho: modul neodpovídá (9600 Bd, Modbus RTU, parita sudá, adresa 1).",
        "Modul na adrese 1 neodpovídá při žádné rychlosti, protokolu ani paritě.",
        "Žádný modul neodpověděl.",
        "Při všech devíti rychlostech hledá ostrevan-cli scan, nebo diagnose s volbou --rates "
        "600,1200,2400,4800,9600,19200,38400,57600,115200; potrvá to asi "};
    std::size_t at = 0;
    for (const std::string& line : order) {
        at = human.Out.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << human.Out;
    }
    EXPECT_NE(human.Err.find("Hledám modul na celé sběrnici (adresy 0-3) při 9600 Bd, všemi "
                             "protokoly a paritami; potrvá to asi "),
              std::string::npos)
        << human.Err;

    std::vector<std::string> forScripts = args;
    forScripts.push_back("--json");
    const CliRun run = Run(forScripts);
    EXPECT_EQ(run.ExitCode, kNothingFound);
    const json result = Parse(run);
    EXPECT_EQ(result["cause"], "silence");
    EXPECT_TRUE(result["search"]["address_silent"].get<bool>()) << run.Out;
    EXPECT_EQ(result["search"]["bus_rates"], json::parse("[9600]")) << run.Out;
    EXPECT_GT(result["search"]["bus_estimate_ms"].get<int>(), 0) << run.Out;

    const CliRun broadcast =
        Run(Com("modbus", "9600",
                {"--address", "0", "diagnose", "--rates", "9600", "--addresses", "0-1", "--json"}));
    EXPECT_NE(Parse(broadcast)["message"].get<std::string>().find(
                  "Adresa 0 je u Modbus RTU adresa pro všechny moduly (broadcast)"),
              std::string::npos)
        << broadcast.Out;
}

// A profile that would leave the module at address 0 or 248-255 with Modbus RTU is refused
// before anything is sent, whether the profile or the connection brings Modbus RTU and the
// profile or the connection the address; --force writes it, and so is any other address.
TEST_F(CliTest, ConfigWriteRefusesAnAddressAModbusBusCannotReach) {
    StartEmulator({"--address", "1", "--no-udp"});
    struct Case {
        const char* Name;
        std::string Profile;
        std::vector<std::string> Connection;
        int ExitCode;
        std::string Why; // in the refusal
    };
    const std::vector<Case> cases{
        {"address 0 with Modbus RTU",
         "[komunikace]\nadresa=0\nprotokol=Modbus RTU\n",
         {"--address", "1"},
         kBadInput,
         "broadcast"},
        {"address 248 on a Modbus RTU connection",
         "[komunikace]\nadresa=248\n",
         {"--protocol", "modbus", "--address", "1"},
         kBadInput,
         "vyhrazené"},
        {"Modbus RTU for a module at address 255",
         "[komunikace]\nprotokol=Modbus RTU\n",
         {"--address", "255"},
         kBadInput,
         "vyhrazené"},
        {"address 0 with Torlink-2", "[komunikace]\nadresa=0\n", {"--address", "1"}, kOk, ""},
        {"address 247 with Modbus RTU",
         "[komunikace]\nadresa=247\nprotokol=Modbus RTU\n",
         {"--address", "1"},
         kOk,
         ""},
        {"address 0 with Modbus RTU, forced",
         "[komunikace]\nadresa=0\nprotokol=Modbus RTU\n",
         {"--address", "1", "--force"},
         kOk,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteProfile("address.ini", c.Profile);
        std::vector<std::string> args{"--com", "1"};
        args.insert(args.end(), c.Connection.begin(), c.Connection.end());
        args.insert(args.end(), {"config", "write", folder_ / "address.ini"});
        const std::size_t before = Requests();
        const CliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Out << run.Err << Log();
        if (c.ExitCode == kBadInput) {
            EXPECT_EQ(Requests(), before) << "nothing sent\n" << Log();
            EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;
            EXPECT_NE(run.Err.find("--force"), std::string::npos) << run.Err;
        }
    }
}

} // namespace
} // namespace ostrevan
