// ostrevan-cli diagnose against an emulator set up for each cause it names, ports with a
// mapping file and a variable, --device for one run, and --trace of one identification.
#include "CliFixture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

using nlohmann::json;
using testsupport::CliRun;
using namespace testsupport::cli;

// A generous margin for the search's attempts, as the scan tests give theirs: the module must
// be found on a busy machine (two tests at once under ASan); the address ranges are narrow so
// that the attempts that must time out stay few.
const std::string kSearchMargin = "400";

// Settings of a Modbus RTU link at COM1 (the emulator's pty) and the diagnose command with a
// narrow search.
std::vector<std::string> Diagnose(const std::string& rate, const std::string& parity,
                                  const std::string& address, const std::string& rates,
                                  const std::string& addresses) {
    return {"--com",    "1",           "--protocol", "modbus",   "--rate",     rate,
            "--parity", parity,        "--address",  address,    "diagnose",   "--rates",
            rates,      "--addresses", addresses,    "--margin", kSearchMargin};
}

struct CauseCase {
    std::string Name;
    std::vector<std::string> Emulator;
    std::string Cause;
    int Code;
    int ExitCode;
};

TEST_F(CliTest, DiagnoseNamesTheCauseOfEachLink) {
    const std::vector<CauseCase> cases{
        {"answers", {"--address", "5"}, "answers", 0, kOk},
        {"silence, no module at the address", {"--address", "9"}, "silence", 1, kNothingFound},
        {"bytes but no valid frame",
         {"--address", "5", "--garble-every", "1"},
         "no_valid_frame",
         19,
         kNothingFound},
        {"exception reply",
         {"--address", "5", "--modbus-exception", "4"},
         "exception",
         28,
         kModuleError},
    };
    for (const CauseCase& c : cases) {
        std::vector<std::string> emulator{"--protocol", "modbus", "--rate",  "9600",
                                          "--parity",   "even",   "--no-udp"};
        emulator.insert(emulator.end(), c.Emulator.begin(), c.Emulator.end());
        StartEmulator(emulator);
        std::vector<std::string> args = Diagnose("9600", "even", "5", "9600", "5-6");
        args.push_back("--json");
        const CliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name << "\n" << run.Out << run.Err << Log();
        const json result = Parse(run);
        EXPECT_EQ(result["cause"], c.Cause) << c.Name << "\n" << run.Out;
        EXPECT_EQ(result["code"], c.Code) << c.Name;
        EXPECT_FALSE(result["message"].get<std::string>().empty()) << c.Name;
        // A search runs exactly where the cause may be other settings, and finds nothing here.
        const bool searches = c.Cause == "silence" || c.Cause == "no_valid_frame";
        EXPECT_EQ(result.contains("search"), searches) << c.Name << "\n" << run.Out;
        if (searches) {
            EXPECT_TRUE(result["search"]["found"].empty()) << c.Name << "\n" << run.Out;
        }
        if (c.Cause == "answers") {
            EXPECT_EQ(result["type"], "QV-815A");
            EXPECT_EQ(result["firmware"], "3.00");
        }
        EXPECT_TRUE(emulator_->Stop(SIGTERM)) << Log();
        emulator_.reset();
    }
}

// The emulator's line for each request it saw, in order ("REQ pty addr 78 cmd 0xC8 param 0x00
// ... -> no answer (line at 9600 Bd, module at 19200 Bd)").
std::vector<std::string> RequestLines(const std::string& log) {
    std::vector<std::string> lines;
    for (std::size_t at = log.find("REQ "); at != std::string::npos;
         at = log.find("REQ ", at + 1)) {
        lines.push_back(log.substr(at, log.find('\n', at) - at));
    }
    return lines;
}

bool To(const std::string& line, int address) {
    return line.find(" addr " + std::to_string(address) + " cmd ") != std::string::npos;
}

// A Modbus RTU request the module heard at another rate says so; one at its own rate does
// not, nor does a Torlink-2 one.
bool AtRate(const std::string& line, int rate) {
    return line.find("(line at " + std::to_string(rate) + " Bd,") != std::string::npos;
}

bool ToAnyOf(const std::vector<std::string>& lines, int address, int rate) {
    return std::any_of(lines.begin(), lines.end(), [=](const std::string& line) {
        return To(line, address) && AtRate(line, rate);
    });
}

// The module answers at 19200 Bd, odd parity, address 77; the settings say 9600 Bd, even
// parity and the given address. The search runs over 9600, 19200 and 38400 Bd and the
// addresses 77 and 78: the requests it sent, in order, from the first one to 77 on (none
// when it found nothing).
class DiagnoseSearchTest : public CliTest {
protected:
    struct Searched {
        std::vector<std::string> Before; // the requests before the first one to 77
        std::vector<std::string> From;   // that one and those after it
    };

    Searched Search(const std::string& settingsAddress,
                    const std::vector<std::string>& differences) {
        StartEmulator({"--protocol", "modbus", "--rate", "19200", "--parity", "odd", "--address",
                       "77", "--no-udp"});
        std::vector<std::string> args =
            Diagnose("9600", "even", settingsAddress, "9600,19200,38400", "77-78");
        args.push_back("--json");
        const CliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, kOtherSettings) << run.Out << run.Err << Log();
        const json result = Parse(run);
        EXPECT_EQ(result["search"]["found"],
                  json::parse(R"([{"address":77,"rate":19200,"protocol":"modbus","parity":"odd",
                                  "identified":true,"type":"QV-815A","firmware":"3.00",
                                  "differences":)" +
                              json(differences).dump() + "}]"))
            << run.Out;
        EXPECT_TRUE(LogSettled()) << Log();
        const std::vector<std::string> requests = RequestLines(Log());
        const auto firstTo77 = std::find_if(requests.begin(), requests.end(),
                                            [](const std::string& line) { return To(line, 77); });
        // The log names the rate of the requests the module heard at another one.
        EXPECT_TRUE(ToAnyOf(requests, std::stoi(settingsAddress), 9600)) << Log();
        return {{requests.begin(), firstTo77}, {firstTo77, requests.end()}};
    }
};

TEST_F(DiagnoseSearchTest, AModuleAtTheConfiguredAddressEndsTheSearchAtItsRate) {
    const Searched searched = Search("77", {"rate", "parity"});
    ASSERT_FALSE(searched.From.empty()) << Log();
    // No other address asked, no rate after the one that answered.
    EXPECT_TRUE(std::all_of(searched.From.begin(), searched.From.end(),
                            [](const std::string& line) { return To(line, 77); }))
        << Log();
    EXPECT_FALSE(ToAnyOf(searched.From, 77, 38400)) << Log();
}

TEST_F(DiagnoseSearchTest, TheConfiguredAddressIsAskedAtEveryRateBeforeTheOthers) {
    const Searched searched = Search("78", {"rate", "parity", "address"});
    ASSERT_FALSE(searched.From.empty()) << Log();
    // 78 at 38400 Bd, the last rate, before anything went to 77; then the whole range, which
    // ends with 19200 Bd, where 77 answers.
    EXPECT_TRUE(ToAnyOf(searched.Before, 78, 38400)) << Log();
    EXPECT_TRUE(std::none_of(searched.From.begin(), searched.From.end(),
                             [](const std::string& line) { return AtRate(line, 38400); }))
        << Log();
}

TEST_F(CliTest, DiagnoseFindsTheModuleAtOtherSettingsAndSaysHowTheyDiffer) {
    StartEmulator({"--protocol", "modbus", "--rate", "19200", "--parity", "odd", "--address", "77",
                   "--no-udp"});
    std::vector<std::string> args = Diagnose("9600", "even", "1", "9600,19200", "76-78");
    const CliRun human = Run(args);
    ASSERT_EQ(human.ExitCode, kOtherSettings) << human.Out << human.Err << Log();
    EXPECT_NE(human.Out.find("Na lince je ticho"), std::string::npos) << human.Out;
    EXPECT_NE(human.Out.find("Modul odpovídá při 19200 Bd, Modbus RTU, parita lichá, adresa 77 "
                             "(QV-815A, firmware 3.00); nastavení uvádí 9600 Bd, Modbus RTU, "
                             "parita sudá, adresa 1."),
              std::string::npos)
        << human.Out;

    args.push_back("--json");
    const CliRun run = Run(args);
    ASSERT_EQ(run.ExitCode, kOtherSettings) << run.Out << run.Err;
    const json result = Parse(run);
    EXPECT_EQ(result["cause"], "silence");
    ASSERT_EQ(result["search"]["found"].size(), 1U) << run.Out;
    const json& found = result["search"]["found"][0];
    EXPECT_EQ(found["address"], 77);
    EXPECT_EQ(found["rate"], 19200);
    EXPECT_EQ(found["parity"], "odd");
    EXPECT_EQ(found["differences"], json::parse(R"(["rate","parity","address"])"));
}

TEST_F(CliTest, CtrlCStopsTheSearchOfDiagnose) {
    StartEmulator({"--protocol", "modbus", "--address", "9", "--no-udp"});
    // Silence at address 5, then a search of all nine rates and the whole bus: far longer than
    // the wait for its first line.
    testsupport::CliProcess diagnose(OSTREVAN_CLI_PROGRAM,
                                     {"--settings", folder_ / "none.ini", "--com", "1",
                                      "--protocol", "modbus", "--address", "5", "diagnose"},
                                     {{"KXD_COM1", emulator_->PtyPath()}}, folder_.Path());
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return diagnose.Out().find("Na lince je ticho") != std::string::npos; },
        std::chrono::seconds(30)))
        << diagnose.Out();
    diagnose.Signal(SIGINT);
    const CliRun run = diagnose.Wait(std::chrono::seconds(20));
    EXPECT_EQ(run.ExitCode, kInterrupted) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Hledání přerušeno"), std::string::npos) << run.Out;
}

TEST_F(CliTest, DiagnoseTellsAMissingDeviceWithTheLibrarysText) {
    // Short enough for the library's text to name it.
    const std::string missing = "/nonexistent/ttyUSB9";
    const CliRun run = Run({"--protocol", "modbus", "--device", missing, "diagnose", "--json"});
    EXPECT_EQ(run.ExitCode, kConnection) << run.Out << run.Err;
    const json result = Parse(run);
    EXPECT_EQ(result["cause"], "device");
    EXPECT_EQ(result["code"], 30);
    EXPECT_NE(result["message"].get<std::string>().find(missing), std::string::npos) << run.Out;
}

TEST_F(CliTest, DeviceOptionPicksTheDeviceOfTheComPortForOneRun) {
    StartEmulator({"--protocol", "modbus", "--address", "3", "--no-udp"});
    // COM2 names nothing else; without --device it would open its default device.
    const CliRun run = Run({"--com", "2", "--protocol", "modbus", "--address", "3", "--device",
                            emulator_->PtyPath(), "identify", "--json"});
    ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err << Log();
    EXPECT_EQ(Parse(run)["type"], "QV-815A") << run.Out;
}

TEST_F(CliTest, TracePrintsTheRequestAndReplyOfEachExchangeBesideValidJson) {
    StartEmulator({"--protocol", "modbus", "--address", "3", "--no-udp"});
    const CliRun run = Run(
        {"--com", "1", "--protocol", "modbus", "--address", "3", "--trace", "identify", "--json"});
    ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err << Log();
    EXPECT_EQ(Parse(run)["type"], "QV-815A");
    // The first of the three identification requests and the first four characters of the
    // module's name ("QV-8") in its reply.
    EXPECT_NE(run.Err.find("dotaz 03 45 00 08 03 C8 00 00 00 00 00 00 | stav 0 | odpověď 00 "
                           "51 56 2D 38 | "),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("dotaz 03 45 00 08 03 C8 02 "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(" ms\n"), std::string::npos) << run.Err;
}

// The moment a trace line names: its local date and time with milliseconds, less its offset
// from UTC.
std::chrono::system_clock::time_point TracedMoment(const std::smatch& parts) {
    using namespace std::chrono;
    const auto number = [&parts](int index) { return std::stoi(parts[index]); };
    const sys_days date = year(number(1)) / month(static_cast<unsigned>(number(2))) /
                          day(static_cast<unsigned>(number(3)));
    const minutes offset = (parts[8] == "-" ? -1 : 1) * (hours(number(9)) + minutes(number(10)));
    return date + hours(number(4)) + minutes(number(5)) + seconds(number(6)) +
           milliseconds(number(7)) - offset;
}

struct TraceCase {
    std::string Name;
    std::string Address;
    std::string AddressHex;
    int ExitCode;
    std::size_t Exchanges;
    std::string Reply; // after "odpověď" on the first line
};

// One line per exchange, in the order sent: the local date and time with milliseconds and
// the offset from UTC, the request's slots, the status, the reply's five data bytes or "-"
// when it failed, and the milliseconds the exchange took.
TEST_F(CliTest, TraceGivesEachExchangeALineWithItsLocalTime) {
    StartEmulator({"--protocol", "modbus", "--address", "3", "--no-udp"});
    const std::regex line(
        R"(trace (\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)\.(\d{3})([+-])(\d\d):(\d\d) )"
        R"(dotaz( [0-9A-F]{2}){12} \| stav (\d+) \| odpověď(( [0-9A-F]{2}){5}| -) \| \d+\.\d ms)");
    const std::vector<TraceCase> cases{
        {"the module answers", "3", "03", kOk, 3, " 00 51 56 2D 38"},
        {"no module at the address", "4", "04", kConnection, 1, " -"},
    };
    for (const TraceCase& c : cases) {
        const std::size_t requestsBefore = Requests();
        std::vector<std::string> args = Settings();
        args.insert(args.end(), {"--com", "1", "--protocol", "modbus", "--address", c.Address,
                                 "--trace", "identify", "--json"});
        const auto before = std::chrono::system_clock::now();
        const CliRun run = testsupport::RunCli(
            OSTREVAN_CLI_PROGRAM, args, {{"KXD_COM1", emulator_->PtyPath()}, {"TZ", "XST-9:30"}},
            folder_.Path());
        const auto after = std::chrono::system_clock::now();
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name << "\n" << run.Out << run.Err << Log();
        EXPECT_EQ(Parse(run)["exit_code"], c.ExitCode) << c.Name;

        std::vector<std::string> lines;
        std::istringstream err(run.Err);
        for (std::string text; std::getline(err, text);) {
            lines.push_back(text);
        }
        ASSERT_EQ(lines.size(), c.Exchanges) << c.Name << "\n" << run.Err;
        ASSERT_TRUE(LogSettled()) << Log();
        EXPECT_EQ(Requests() - requestsBefore, c.Exchanges) << c.Name << "\n" << Log();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::smatch parts;
            ASSERT_TRUE(std::regex_match(lines[i], parts, line)) << c.Name << "\n" << lines[i];
            // Local time, nine and a half hours ahead of UTC, and the moment of the exchange.
            EXPECT_EQ(parts[8].str() + parts[9].str() + ":" + parts[10].str(), "+09:30")
                << c.Name << "\n"
                << lines[i];
            const auto moment = TracedMoment(parts);
            EXPECT_GE(moment, std::chrono::floor<std::chrono::milliseconds>(before))
                << c.Name << "\n"
                << lines[i];
            EXPECT_LE(moment, after) << c.Name << "\n" << lines[i];
            // The status: 0, or 1 for the time-out of the one that went unanswered.
            EXPECT_EQ(parts[12], c.ExitCode == kOk ? "0" : "1") << c.Name << "\n" << lines[i];
        }
        // The identification's parameters 0, 1 and 2 in turn.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string request =
                "dotaz " + c.AddressHex + " 45 00 08 " + c.AddressHex + " C8 0" + std::to_string(i);
            EXPECT_NE(lines[i].find(request), std::string::npos) << c.Name << "\n" << lines[i];
        }
        EXPECT_NE(lines.front().find("| odpověď" + c.Reply + " | "), std::string::npos)
            << c.Name << "\n"
            << lines.front();
    }
}

TEST_F(CliTest, PortsListsAMappingFileEntryAndAVariableEntry) {
    // A copy of the tool, so that a mapping file beside it belongs to this test alone.
    const std::string program = folder_ / "ostrevan-cli";
    std::filesystem::copy_file(OSTREVAN_CLI_PROGRAM, program);
    std::ofstream(folder_ / "KXDPORTS.INI") << "; the adapter\nCOM5=/dev/example-adapter\n";
    const std::string variableDevice = folder_ / "KXDPORTS.INI";
    const CliRun run = testsupport::RunCli(program, {"ports", "--json"},
                                           {{"KXD_COM9", variableDevice}}, folder_.Path());
    ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err;
    const json result = Parse(run);
    json mapped;
    json variable;
    for (const json& port : result["ports"]) {
        if (port["com"] == 5) {
            mapped = port;
        } else if (port["com"] == 9) {
            variable = port;
        }
    }
    EXPECT_EQ(mapped["device"], "/dev/example-adapter") << run.Out;
    EXPECT_EQ(mapped["source"], "mapping_file");
    EXPECT_EQ(mapped["present"], false);
    EXPECT_EQ(variable["device"], variableDevice) << run.Out;
    EXPECT_EQ(variable["source"], "environment");
    EXPECT_EQ(variable["present"], true);

    EXPECT_EQ(mapped["mapping_file"], folder_ / "KXDPORTS.INI");
    EXPECT_EQ(variable["mapping_file"], nullptr);

    // Each line names the file it came from; a mapping file that is not there is said to be
    // missing, in the order the libraries read them (the user's own first).
    const std::string userFolder = folder_ / "config";
    const CliRun human =
        testsupport::RunCli(program, {"ports"}, {{"XDG_CONFIG_HOME", userFolder}}, folder_.Path());
    EXPECT_NE(human.Out.find("COM5      /dev/example-adapter (" + (folder_ / "KXDPORTS.INI") +
                             "), zařízení neexistuje"),
              std::string::npos)
        << human.Out;
    const std::string files = "Mapovací soubor " + userFolder +
                              "/ostrevan/KXDPORTS.INI neexistuje.\nMapovací soubor " +
                              (folder_ / "KXDPORTS.INI") + ".\n";
    EXPECT_NE(human.Err.find(files), std::string::npos) << human.Err;
}

} // namespace
} // namespace ostrevan
