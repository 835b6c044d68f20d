// The tool's own logic without a module: the command line, profiles and the scan's time-outs.
#include "cli/Cli.h"
#include "cli/CliConnection.h"
#include "cli/CliOptions.h"
#include "cli/CommandTable.h"
#include "cli/Profile.h"
#include "cli/Scan.h"
#include "data/IniFile.h"
#include "support/TempFolder.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace ostrevan::cli {
namespace {

// The manual page and the bash completion of the Linux archive are made from --help, so the
// help text must name every command and option that the tool's tables know.
TEST(CliHelp, NamesEveryCommandAndOptionOfTheTables) {
    const std::string help = HelpText();
    for (const CommandSpec& command : CommandTable()) {
        EXPECT_NE(help.find("\n  " + std::string(command.Words) + ' '), std::string::npos)
            << command.Words;
    }
    for (const std::string& option : OptionNames()) {
        EXPECT_NE(help.find(option + ' '), std::string::npos) << option;
    }
}

struct OptionCase {
    std::vector<std::string> Args;
    bool Accepted;
    std::string Command;
};

TEST(CliOptions, CommandsAndValuesAreCheckedBeforeAnythingRuns) {
    const std::vector<OptionCase> cases{
        {{"scan"}, true, "scan"},
        {{"--json", "config", "read"}, true, "config read"},
        {{"config", "write", "p.ini"}, true, "config write"},
        {{"config", "write"}, false, ""},
        {{"outputs", "set", "0x1", "--rate=19200"}, true, "outputs set"},
        {{"outputs", "running-one", "--steps", "0"}, false, ""},
        {{"status", "clear"}, true, "status clear"},
        {{"status", "--watch"}, true, "status"},
        {{"identify", "extra"}, false, ""},
        {{"frobnicate"}, false, ""},
        {{}, false, ""},
        {{"identify", "--rate", "9601"}, false, ""},
        {{"identify", "--address", "256"}, false, ""},
        {{"identify", "--address"}, false, ""},
        {{"identify", "--parity", "lichá"}, true, "identify"},
        {{"identify", "--parity", "mauve"}, false, ""},
        {{"identify", "--interface", "kx-330"}, true, "identify"},
        {{"identify", "--interface", "7"}, false, ""},
        {{"scan", "--addresses", "10-5"}, false, ""},
        {{"scan", "--rates", "9600,,19200"}, false, ""},
        {{"identify", "--bogus", "1"}, false, ""},
        {{"identify", "--rate", "9600", "--rate", "19200"}, false, ""},
        {{"--json", "identify", "--json"}, false, ""},
        {{"identify", "--rate="}, false, ""},
        {{"identify", "--ip", "garbage"}, false, ""},
        {{"identify", "--ip", "127.0.0.256"}, false, ""},
        {{"identify", "--ip", "127.0.0"}, false, ""},
        {{"identify", "--ip", "127.0.0.1"}, true, "identify"},
        {{"--address", "x10", "identify"}, true, "identify"},
        {{"identify", "--watch"}, false, ""},
        {{"status", "clear", "--watch"}, false, ""},
        {{"--steps", "3", "outputs", "running-one"}, true, "outputs running-one"},
        {{"config"}, false, ""},
        {{"config", "frob"}, false, ""},
        {{"--\xFF", "identify"}, false, ""},
        {{"diagnose", "--rates", "9600", "--addresses", "1-3"}, true, "diagnose"},
        {{"ports", "--json"}, true, "ports"},
        {{"ports", "--rates", "9600"}, false, ""},
        {{"--trace", "identify"}, true, "identify"},
        {{"identify", "--device", "/dev/ttyUSB0"}, true, "identify"},
        {{"identify", "--device", ""}, false, ""},
        {{"identify", "--device="}, false, ""},
        {{"identify", "--device", "/dev/tty\nUSB0"}, false, ""},
        {{"identify", "--device", "/dev/ttyUSB0\r"}, false, ""},
    };
    for (const OptionCase& c : cases) {
        CliOptions options;
        std::string error;
        const bool accepted = ParseOptions(c.Args, options, error);
        std::string line;
        for (const std::string& arg : c.Args) {
            line += arg + " ";
        }
        EXPECT_EQ(accepted, c.Accepted) << line << error;
        if (accepted) {
            EXPECT_EQ(options.Command, c.Command) << line;
        } else {
            EXPECT_FALSE(error.empty()) << line;
        }
    }
}

TEST(CliOptions, ScanRangesAndWordsReadAsTyped) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(
        ParseOptions({"scan", "--rates", "19200,600,19200", "--addresses", "7-9", "--margin", "0"},
                     options, error))
        << error;
    EXPECT_EQ(options.Rates, (std::vector<std::uint32_t>{19200, 600}));
    EXPECT_EQ(options.FirstAddress, 7);
    EXPECT_EQ(options.LastAddress, 9);
    EXPECT_EQ(options.MarginMs, 0U);

    std::uint32_t word = 0;
    EXPECT_TRUE(ParseWord("0xFFFFFFFF", word));
    EXPECT_EQ(word, 0xFFFFFFFFU);
    EXPECT_TRUE(ParseWord("4294967295", word));
    EXPECT_EQ(word, 0xFFFFFFFFU);
    EXPECT_FALSE(ParseWord("4294967296", word));
    EXPECT_FALSE(ParseWord("0x100000000", word));
    EXPECT_FALSE(ParseWord("0x", word));
    EXPECT_FALSE(ParseWord("-1", word));
}

struct OverrideCase {
    std::vector<std::string> Args;
    bool Accepted;
    int Type;
    std::uint32_t UdpPort;
    int ComPort;
};

TEST(CliConnection, OptionsOverrideTheSettingsFileInterface) {
    // A settings file with the LAN converter on loopback, written as the program writes it.
    testsupport::TempFolder folder("ostrevan-cli-settings");
    const std::string path = folder / "Ostrevan.ini";
    IniFile ini(path);
    ini.WriteString("Připojení", "Rozhraní", "KX-330");
    ini.WriteString("KX-330", "IP adresa", "127.0.0.1");
    ini.WriteInteger("KX-330", "UDP port", 6000);
    ini.WriteInteger("COMx", "Číslo portu", 3);
    ini.WriteInteger("Připojení", "Adresa", 7);

    const std::vector<OverrideCase> cases{
        {{}, true, 4, 6000, 3},
        {{"--port", "7000"}, true, 4, 7000, 3},
        {{"--com", "2"}, true, 0, 6000, 2},
        {{"--com", "2", "--protocol", "modbus"}, true, 5, 6000, 2},
        {{"--interface", "modbus-com"}, true, 5, 6000, 3},
        {{"--interface", "modbus-com", "--protocol", "torlink2"}, true, 0, 6000, 3},
        {{"--protocol", "modbus"}, false, 0, 0, 0},
        {{"--interface", "com", "--ip", "127.0.0.1"}, false, 0, 0, 0},
        {{"--com", "1", "--port", "7000"}, false, 0, 0, 0},
        {{"--euart", "2"}, false, 0, 0, 0},
        {{"--device", "/dev/ttyUSB7"}, true, 0, 6000, 3},
        {{"--interface", "lan", "--device", "/dev/ttyUSB7"}, false, 0, 0, 0},
    };
    for (const OverrideCase& c : cases) {
        std::vector<std::string> args{"--settings", path, "identify"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        CliOptions options;
        std::string error;
        ASSERT_TRUE(ParseOptions(args, options, error)) << error;
        TData data;
        std::string line;
        for (const std::string& arg : c.Args) {
            line += arg + " ";
        }
        EXPECT_EQ(BuildData(options, data, error), c.Accepted) << line << error;
        if (c.Accepted) {
            EXPECT_EQ(data.InterfaceType, c.Type) << line;
            EXPECT_EQ(data.UdpPort, c.UdpPort) << line;
            EXPECT_EQ(data.ComPort, c.ComPort) << line;
            EXPECT_EQ(data.IpAddress, "127.0.0.1") << line;
            EXPECT_EQ(data.ModuleAddress, 7) << line;
        }
    }
    // --device reaches the libraries as the variable of the port, which they read first.
    const char* device = std::getenv("KXD_COM3");
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device, "/dev/ttyUSB7");
}

struct ProfileCase {
    const char* Text;
    bool Accepted;
    std::vector<std::uint8_t> Items; // when accepted
};

TEST(CliProfile, UnknownKeysAndValuesOutOfRangeAreRefused) {
    const std::vector<ProfileCase> cases{
        {"[komunikace]\nadresa=5\n", true, {63}},
        {"[vystupy]\nnegace=0x1\n[komunikace]\nrychlost=19200\n", true, {62, 34, 37, 40, 43}},
        {"; comment\n# comment\n\n[vystupy]\n doba_platnosti = 255 \r\n", true, {52}},
        {"[komunikace]\nadresa=5   ; 0-255\n", true, {63}},
        {"[komunikace]\nadresa=; 5\n", false, {}},
        {"[komunikace]\nparita=lichá\nprotokol=modbus\n", true, {60, 59}},
        // Windows-1250, as an editor on Windows writes it, with and without a UTF-8 look-alike.
        {"[komunikace]\r\nparita=sud\xE1\r\n", true, {60}},
        {"[komunikace]\nparita=\xC5\xBE\xC3\xA1"
         "dn\xC3\xA1\n",
         true,
         {60}},
        {"\xEF\xBB\xBF[komunikace]\nparita=lich\xC3\xA1\n", true, {60}},
        {"[komunikace]\nadresa=256\n", false, {}},
        {"[komunikace]\nadresa=-1\n", false, {}},
        {"[komunikace]\nadresa=x10\n", false, {}},
        {"[komunikace]\nadresa=$10\n", false, {}},
        {"[komunikace]\nrychlost=9601\n", false, {}},
        {"[komunikace]\nparita=purple\n", false, {}},
        {"[komunikace]\nparita=sud\xC3\xA1\xE1\n", false, {}},
        {"[komunikace]\nprotokol=can\n", false, {}},
        {"[vystupy]\nnegace=0x123456789\n", false, {}},
        {"[vystupy]\ndoba_platnosti=256\n", false, {}},
        {"[komunikace]\nadresse=5\n", false, {}},
        {"[komunikace]\nadresa=5\nadresa=6\n", false, {}},
        {"[komunikace]\nadresa=5\n[komunikace]\nrychlost=9600\n", false, {}},
        {"[jinde]\nadresa=5\n", false, {}},
        {"[komunikace]\nnegace=0x1\n", false, {}},
        {"adresa=5\n", false, {}},
        {"[komunikace]\nadresa\n", false, {}},
        {"", false, {}},
    };
    for (const ProfileCase& c : cases) {
        Profile profile;
        std::string error;
        EXPECT_EQ(ParseProfile(c.Text, profile, error), c.Accepted) << c.Text << error;
        if (c.Accepted) {
            EXPECT_EQ(profile.Items, c.Items) << c.Text;
        } else {
            EXPECT_FALSE(error.empty()) << c.Text;
        }
    }
}

TEST(CliProfile, WhatConfigReadPrintsIsAProfileOfEveryItem) {
    ModuleConfig config;
    config.Address = 201;
    config.BaudCode = 8;
    config.Parity = 2;
    config.Protocol = 1;
    config.OutputNegation = {0x01, 0x80, 0x00, 0xFF};
    config.InitialState = {0xAA, 0x55, 0x0F, 0xF0};
    config.ValidityTime = 120;
    Profile profile;
    std::string error;
    ASSERT_TRUE(ParseProfile(FormatProfile(config), profile, error)) << error;
    EXPECT_EQ(profile.Values, config);
    EXPECT_EQ(profile.Items, AllItems());
    EXPECT_EQ(AllItems().size(), 13U);
}

TEST(CliScan, LineTimeCountsTheFramesOfEachProtocol) {
    const ScanVariant torlink2{0, 0, 2};
    // 10 bits per byte, no parity, no silence.
    const double torlinkBits = 10.0 * (sim::torlink2::kRequestLength + sim::torlink2::kReplyLength);
    EXPECT_EQ(LineTimeMs(9600, torlink2),
              static_cast<std::uint32_t>(std::ceil(torlinkBits * 1000 / 9600)));
    EXPECT_EQ(LineTimeMs(115200, torlink2),
              static_cast<std::uint32_t>(std::ceil(torlinkBits * 1000 / 115200)));
    // Modbus characters are 11 bits; 3.5 characters of silence frame each frame.
    const ScanVariant modbusOdd{5, 1, 1};
    const double modbusChars = sim::modbus::kRequestLength + sim::modbus::kReplyLength + 2 * 3.5;
    const double modbusMs = 11.0 * modbusChars * 1000 / 600;
    EXPECT_GE(LineTimeMs(600, modbusOdd), static_cast<std::uint32_t>(modbusMs));
    EXPECT_LE(LineTimeMs(600, modbusOdd), static_cast<std::uint32_t>(modbusMs) + 1);
    const ScanVariant modbusNone{5, 1, 2};
    // Without parity a second stop bit keeps the character at 11 bits.
    EXPECT_EQ(LineTimeMs(600, modbusNone), LineTimeMs(600, modbusOdd));
    // Never shorter than the frames, never longer than the frames and the margin.
    for (const std::uint32_t rate : {600U, 9600U, 115200U}) {
        EXPECT_EQ(AttemptTimeoutMs(rate, torlink2, 20), LineTimeMs(rate, torlink2) + 20);
        EXPECT_GE(AttemptTimeoutMs(rate, torlink2, 0), 1U);
    }
}

TEST(CliScan, PlanCoversEveryProtocolTheInterfaceCarries) {
    TData data;
    CliOptions options;
    ScanPlan plan;
    std::string error;
    data.InterfaceType = 0; // COM: Torlink-2 and Modbus RTU with each parity
    ASSERT_TRUE(MakeScanPlan(options, data, plan, error));
    EXPECT_EQ(plan.Variants.size(), 4U);
    EXPECT_EQ(plan.Rates.size(), 9U);
    EXPECT_EQ(plan.Attempts(), 9L * 4 * 256);

    options.Parity = 1;
    ASSERT_TRUE(MakeScanPlan(options, data, plan, error));
    EXPECT_EQ(plan.Variants.size(), 2U);

    data.InterfaceType = 4; // LAN: Torlink-2 only
    options = CliOptions{};
    ASSERT_TRUE(MakeScanPlan(options, data, plan, error));
    ASSERT_EQ(plan.Variants.size(), 1U);
    EXPECT_EQ(plan.Variants[0].Type, 4);
    options.Protocol = 1;
    EXPECT_FALSE(MakeScanPlan(options, data, plan, error));
}

} // namespace
} // namespace ostrevan::cli
