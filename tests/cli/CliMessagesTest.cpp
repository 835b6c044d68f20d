// What ostrevan-cli says when something is in the way, so that a newcomer can act on it: an
// unreadable settings file named with the reason, a time-out with the settings used and the
// command that looks further, the restart that communication items wait for, a command word
// missing its second word, a refused value with the valid form.
#include "CliFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostrevan {
namespace {

using nlohmann::json;
using testsupport::CliRun;
using namespace testsupport::cli;

bool Says(const CliRun& run, const std::string& text) {
    return run.Err.find(text) != std::string::npos || run.Out.find(text) != std::string::npos;
}

TEST_F(CliTest, RefusedCommandLinesShowWhatWouldBeRight) {
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::string missing = folder_ / "chybi.ini";
    const std::string notAFile = folder_ / "slozka.ini";
    std::filesystem::create_directory(notAFile);
    const std::vector<Case> cases{
        {{"config"}, "Příkaz \"config\" potřebuje další slovo: config read nebo config write."},
        {{"outputs"}, "potřebuje další slovo: outputs set nebo outputs running-one."},
        {{"config", "erase"},
         "Neznámý příkaz \"config erase\". Možné příkazy: config read nebo config write."},
        {{"--com", "COM1", "identify"},
         "Neplatná hodnota volby --com: \"COM1\". Platný tvar: číslo portu 1-255, např. --com 1 "
         "pro COM1."},
        {{"scan", "--addresses", "1..8"},
         "Neplatná hodnota volby --addresses: \"1..8\". Platný tvar: adresa nebo rozsah A-B "
         "v mezích 0-255, např. --addresses 1-8."},
        {{"identify", "--rate=", "--com", "1"}, "Platný tvar: 600, 1200, 2400"},
        {{"--settings", missing, "identify"}, "Soubor nastavení " + missing + " neexistuje."},
        {{"--settings", notAFile, "identify"},
         "Soubor nastavení " + notAFile + " nelze přečíst: není to obyčejný soubor."},
    };
    for (const Case& c : cases) {
        const CliRun run = testsupport::RunCli(OSTREVAN_CLI_PROGRAM, c.Args, {}, folder_.Path());
        EXPECT_EQ(run.ExitCode, kBadInput) << c.Message << "\n" << run.Err;
        EXPECT_TRUE(Says(run, "ostrevan-cli: ")) << run.Err;
        EXPECT_TRUE(Says(run, c.Message)) << run.Err;
    }
}

// The settings file beside the tool (mode 600, owned by root) as an ordinary user meets it:
// named as unreadable with the reason, never taken for a missing one, whose defaults would
// send the tool to /dev/ttyS0.
TEST_F(CliTest, AnUnreadableSettingsFileBesideTheToolIsNamedWithTheReason) {
    const std::string program = folder_ / "ostrevan-cli";
    std::filesystem::copy_file(OSTREVAN_CLI_PROGRAM, program);
    const std::string settings = folder_ / "Ostrevan.ini";
    std::ofstream(settings) << "[Připojení]\r\nRozhraní=KX-330\r\n";
    ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    std::vector<std::string> args{"identify"};
    std::string tool = program;
    if (::geteuid() == 0) {
        // As nobody, in a process of its own; the folder of its own settings is out of reach
        // too, so that nothing else is read.
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", program, "identify"};
        tool = "/usr/bin/setpriv";
    } else {
        ASSERT_EQ(::chmod(settings.c_str(), 0), 0);
    }
    const CliRun run =
        testsupport::RunCli(tool, args, {{"XDG_CONFIG_HOME", folder_ / "nikde"}}, "/");
    EXPECT_EQ(run.ExitCode, kBadInput) << run.Out << run.Err;
    EXPECT_TRUE(Says(run, "Soubor nastavení " + settings +
                              " nelze přečíst: chybí oprávnění ke čtení (práva souboru nebo "
                              "jeho vlastník)."))
        << run.Err;
    EXPECT_FALSE(Says(run, "/dev/ttyS0")) << run.Err;
}

// No module at the address: the time-out names what was tried (the interface with its
// address or device, the module's address, the rate and the protocol) and diagnose.
TEST_F(CliTest, ATimeOutNamesTheSettingsUsedAndDiagnose) {
    StartEmulator({});
    std::vector<std::string> lan = Lan("2", "9600");
    lan.insert(lan.end(), {"--udp-timeout", "1000", "identify"});
    const CliRun overLan = Run(lan);
    EXPECT_EQ(overLan.ExitCode, kConnection) << overLan.Err;
    EXPECT_TRUE(Says(overLan, "Vypršel časový limit odpovědi modulu. Nastavení: LAN konvertor "
                              "KX-330, 127.0.0.1:" +
                                  std::to_string(emulator_->UdpPort()) +
                                  ", adresa 2, 9600 Bd, Torlink-2. Čím se modul od nastavení "
                                  "liší, zjistí ostrevan-cli diagnose se stejnými volbami."))
        << overLan.Err;
}

TEST_F(CliTest, ATimeOutOnAComPortNamesItsDevice) {
    StartEmulator({"--protocol", "modbus", "--parity", "odd"});
    const CliRun run = Run({"--com", "1", "--protocol", "modbus", "--parity", "lichá", "--address",
                            "3", "--rate", "9600", "identify"});
    EXPECT_EQ(run.ExitCode, kConnection) << run.Err;
    EXPECT_TRUE(
        Says(run, "Nastavení: Standardní COMx (Modbus RTU), COM1 = " + emulator_->PtyPath() +
                      ", adresa 3, 9600 Bd, Modbus RTU, parita lichá. Čím se modul"))
        << run.Err;
}

// Address, rate, parity and protocol reach the module at once but take effect at its next
// restart: the tool says so after writing any of them, and how to restart.
TEST_F(CliTest, WrittenCommunicationItemsWaitForTheNextRestart) {
    StartEmulator({});
    WriteProfile("komunikace.ini", "[komunikace]\nrychlost=19200\n");
    WriteProfile("vystupy.ini", "[vystupy]\ndoba_platnosti=5\n");
    const std::string advice = "Adresa, rychlost, parita a protokol platí až po restartu modulu: "
                               "ostrevan-cli restart se stejnými volbami jako nyní";
    for (const auto& [profile, restart] :
         {std::pair{"komunikace.ini", true}, std::pair{"vystupy.ini", false}}) {
        std::vector<std::string> args = Lan("1", "9600");
        args.insert(args.end(), {"config", "write", folder_ / profile});
        const CliRun human = Run(args);
        ASSERT_EQ(human.ExitCode, kOk) << human.Err;
        EXPECT_EQ(Says(human, advice), restart) << profile << "\n" << human.Out;
        args.push_back("--json");
        const CliRun machine = Run(args);
        ASSERT_EQ(machine.ExitCode, kOk) << machine.Err;
        EXPECT_EQ(Parse(machine)["restart_needed"], restart) << machine.Out;
    }
}

} // namespace
} // namespace ostrevan
