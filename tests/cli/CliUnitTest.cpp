// The tool's own logic without a module: the command line, profiles and the scan's time-outs.
#include "cli/Cli.h"
#include "cli/CliConnection.h"
#include "cli/CliOptions.h"
#include "cli/CommandTable.h"
#include "cli/Profile.h"
#include "cli/Scan.h"
#include "data/IniFile.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevan {

// A configuration in a failure's message: its fields, not the record's bytes.
inline void PrintTo(const ModuleConfig& c, std::ostream* out) {
    *out << "{address " << int{c.Address} << ", rate code " << int{c.BaudCode} << ", parity "
         << int{c.Parity} << ", protocol " << int{c.Protocol} << ", negation";
    // Each byte is widened to int, as the other fields are, so a uint8_t prints as a number and
    // not as a character; gtest finds this PrintTo by argument lookup in the type's namespace.
    for (const std::uint8_t byte : c.OutputNegation) {
        *out << " " << int{byte};
    }
    *out << ", initial";
    for (const std::uint8_t byte : c.InitialState) {
        *out << " " << int{byte};
    }
    *out << ", validity " << int{c.ValidityTime} << "}";
}

namespace cli {
namespace {

// The options a command line should give: the defaults with the row's changes.
CliOptions Given(const std::function<void(CliOptions&)>& change) {
    // A default CliOptions is the baseline, so every field a row leaves alone must also still hold
    // its default after parsing.
    CliOptions options;
    change(options);
    return options;
}

// Every field, so that a value landing in the wrong place or not at all is seen.
void ExpectSameOptions(const CliOptions& actual, const CliOptions& expected,
                       const std::string& line) {
    // Field by field, with the command line attached to each message, so a failure names both the
    // field and the row.
    EXPECT_EQ(actual.Command, expected.Command) << line;
    EXPECT_EQ(actual.Operand, expected.Operand) << line;
    EXPECT_EQ(actual.Json, expected.Json) << line;
    EXPECT_EQ(actual.Help, expected.Help) << line;
    EXPECT_EQ(actual.Settings, expected.Settings) << line;
    EXPECT_EQ(actual.Trace, expected.Trace) << line;
    EXPECT_EQ(actual.Device, expected.Device) << line;
    EXPECT_EQ(actual.InterfaceType, expected.InterfaceType) << line;
    EXPECT_EQ(actual.Ip, expected.Ip) << line;
    EXPECT_EQ(actual.UdpPort, expected.UdpPort) << line;
    EXPECT_EQ(actual.UdpTimeout, expected.UdpTimeout) << line;
    EXPECT_EQ(actual.ComPort, expected.ComPort) << line;
    EXPECT_EQ(actual.IsaBase, expected.IsaBase) << line;
    EXPECT_EQ(actual.Euart, expected.Euart) << line;
    EXPECT_EQ(actual.Address, expected.Address) << line;
    EXPECT_EQ(actual.Rate, expected.Rate) << line;
    EXPECT_EQ(actual.Parity, expected.Parity) << line;
    EXPECT_EQ(actual.Protocol, expected.Protocol) << line;
    EXPECT_EQ(actual.Rates, expected.Rates) << line;
    EXPECT_EQ(actual.FirstAddress, expected.FirstAddress) << line;
    EXPECT_EQ(actual.LastAddress, expected.LastAddress) << line;
    EXPECT_EQ(actual.MarginMs, expected.MarginMs) << line;
    EXPECT_EQ(actual.Steps, expected.Steps) << line;
    EXPECT_EQ(actual.Watch, expected.Watch) << line;
}

// The manual page and the bash completion of the Linux archive are made from --help, so the
// help text must name every command and option that the tool's tables know.
TEST(CliHelp, NamesEveryCommandAndOptionOfTheTables) {
    // A command counts as named when its words start a line indented by two spaces and a space
    // follows them.
    const std::string help = HelpText();
    for (const CommandRow& command : CommandTable()) {
        EXPECT_NE(help.find("\n  " + std::string(command.Words) + ' '), std::string::npos)
            << command.Words;
    }
    // Each option name must be followed by a space somewhere in the text.
    for (const std::string& option : OptionNames()) {
        EXPECT_NE(help.find(option + ' '), std::string::npos) << option;
    }
    // Every exit code of the table, the lost output's among them.
    for (const char* code : {"0 ", "2 ", "3 ", "4 ", "5 ", "6 ", "7 ", "8 ", "130 "}) {
        // Each exit code must begin an indented line of its own, followed by a space.
        EXPECT_NE(help.find(std::string("\n  ") + code), std::string::npos) << code;
    }
}

// Output that the standard output did not take ends the run with the code of a lost output,
// said on the standard error; a failure of the command itself keeps its own code.
TEST(CliHelp, HelpThatCannotBeWrittenEndsWithTheLostOutputsCode) {
    std::ostringstream out;
    // With badbit set, every write to out fails, as it would on a closed or full standard output.
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    // Printing the help is the command's whole work, so the lost output's 8 is the code, and the
    // message goes to err, which still takes writes.
    EXPECT_EQ(RunCli({"--help"}, out, err), 8);
    EXPECT_NE(err.str().find("Standardní výstup nepřijal výstup příkazu"), std::string::npos)
        << err.str();
    std::ostringstream refusedErr;
    // The same broken out stream again: the unknown command's refusal keeps its code 2 rather than
    // 8.
    EXPECT_EQ(RunCli({"frobnicate"}, out, refusedErr), 2);
    EXPECT_NE(refusedErr.str().find("Neznámý příkaz"), std::string::npos) << refusedErr.str();
}

// One command line and what parsing should give; an empty Expected means ParseOptions must refuse
// it.
struct OptionCase {
    std::vector<std::string> Args;
    std::optional<CliOptions> Expected; // none: refused
};

TEST(CliOptions, CommandsAndValuesAreCheckedBeforeAnythingRuns) {
    // A name for nullopt, so that refused rows read as such in the table.
    const std::nullopt_t refused = std::nullopt;
    const std::vector<OptionCase> cases{
        {{"scan"}, Given([](CliOptions& o) { o.Command = "scan"; })},
        {{"--json", "config", "read"}, Given([](CliOptions& o) {
             // Global options such as --json may come before the command's words.
             o.Command = "config read";
             o.Json = true;
         })},
        {{"config", "write", "p.ini"}, Given([](CliOptions& o) {
             o.Command = "config write";
             // config write needs its operand; the row below without it is refused.
             o.Operand = "p.ini";
         })},
        {{"config", "write"}, refused},
        {{"outputs", "set", "0x1", "--rate=19200"}, Given([](CliOptions& o) {
             o.Command = "outputs set";
             o.Operand = "0x1";
             // --name=value is read like --name value; 19200 is one of the known rates, while 9601
             // below is refused.
             o.Rate = 19200;
         })},
        {{"outputs", "running-one", "--steps", "0"}, refused},
        {{"status", "clear"}, Given([](CliOptions& o) { o.Command = "status clear"; })},
        {{"status", "--watch"}, Given([](CliOptions& o) {
             o.Command = "status";
             // --watch belongs to plain status: identify --watch and status clear --watch are
             // refused below.
             o.Watch = true;
         })},
        {{"identify", "extra"}, refused},
        {{"frobnicate"}, refused},
        {{}, refused},
        {{"identify", "--rate", "9601"}, refused},
        {{"identify", "--address", "256"}, refused},
        {{"identify", "--address"}, refused},
        {{"identify", "--parity", "lichá"}, Given([](CliOptions& o) {
             o.Command = "identify";
             // Words map to codes: parity 0 even, 1 odd, 2 none; protocol 0 Torlink-2, 1 Modbus
             // RTU.
             o.Parity = 1;
         })},
        {{"identify", "--parity", "none", "--protocol", "modbus"}, Given([](CliOptions& o) {
             o.Command = "identify";
             o.Parity = 2;
             o.Protocol = 1;
         })},
        {{"identify", "--parity", "mauve"}, refused},
        {{"identify", "--interface", "kx-330"}, Given([](CliOptions& o) {
             o.Command = "identify";
             // kx-330 is interface type 4, the LAN converter; the number 7 is refused.
             o.InterfaceType = 4;
         })},
        {{"identify", "--interface", "7"}, refused},
        {{"scan", "--addresses", "10-5"}, refused},
        {{"scan", "--rates", "9600,,19200"}, refused},
        {{"identify", "--bogus", "1"}, refused},
        {{"identify", "--rate", "9600", "--rate", "19200"}, refused},
        {{"--json", "identify", "--json"}, refused},
        {{"identify", "--rate="}, refused},
        {{"identify", "--ip", "garbage"}, refused},
        {{"identify", "--ip", "127.0.0.256"}, refused},
        {{"identify", "--ip", "127.0.0"}, refused},
        {{"identify", "--ip", "127.0.0.1", "--port", "0x1770", "--udp-timeout", "250"},
         Given([](CliOptions& o) {
             o.Command = "identify";
             o.Ip = "127.0.0.1";
             // 0x1770 is 6000, so the port takes hex as well as decimal; the IP must be four
             // dotted decimal parts of at most 255 each.
             o.UdpPort = 6000;
             o.UdpTimeout = 250;
         })},
        {{"--address", "x10", "identify"}, Given([](CliOptions& o) {
             o.Command = "identify";
             // x10 is another hex spelling, here 16.
             o.Address = 16;
         })},
        {{"identify", "--com", "$0A", "--base", "300h", "--euart", "4"}, Given([](CliOptions& o) {
             o.Command = "identify";
             // $0A and 300h are hex as well: 10 and 0x300.
             o.ComPort = 10;
             o.IsaBase = 0x300;
             // --euart 4 is stored as 3, one less than typed.
             o.Euart = 3;
         })},
        {{"identify", "--watch"}, refused},
        {{"status", "clear", "--watch"}, refused},
        {{"--steps", "3", "outputs", "running-one"}, Given([](CliOptions& o) {
             o.Command = "outputs running-one";
             // A command's own option may come before its words, but only once, as the rows below
             // show.
             o.Steps = 3;
         })},
        {{"scan", "--addresses", "7-9", "--margin", "0", "--protocol", "torlink2"},
         Given([](CliOptions& o) {
             o.Command = "scan";
             o.FirstAddress = 7;
             o.LastAddress = 9;
             o.MarginMs = 0;
             // torlink2 gives protocol 0, and a margin of 0 is accepted.
             o.Protocol = 0;
         })},
        {{"config"}, refused},
        {{"config", "frob"}, refused},
        {{"--\xFF", "identify"}, refused},
        {{"diagnose", "--rates", "9600", "--addresses", "1-3"}, Given([](CliOptions& o) {
             o.Command = "diagnose";
             // diagnose takes the scan's --rates and --addresses, while ports refuses --rates.
             o.Rates = {9600};
             o.FirstAddress = 1;
             o.LastAddress = 3;
         })},
        {{"ports", "--json"}, Given([](CliOptions& o) {
             o.Command = "ports";
             o.Json = true;
         })},
        {{"ports", "--rates", "9600"}, refused},
        {{"--trace", "identify"}, Given([](CliOptions& o) {
             o.Command = "identify";
             o.Trace = true;
         })},
        {{"identify", "--device", "/dev/ttyUSB0"}, Given([](CliOptions& o) {
             o.Command = "identify";
             // --device must not be empty and must hold no CR or LF.
             o.Device = "/dev/ttyUSB0";
         })},
        {{"identify", "--device", ""}, refused},
        {{"identify", "--device="}, refused},
        {{"identify", "--device", "/dev/tty\nUSB0"}, refused},
        {{"identify", "--device", "/dev/ttyUSB0\r"}, refused},
        // One command a run.
        {{"restart", "identify"}, refused},
        {{"identify", "restart"}, refused},
        {{"identify", "identify"}, refused},
        {{"status", "status"}, refused},
        {{"config", "config", "read"}, refused},
        {{"config", "read", "write"}, refused},
        {{"outputs", "set", "0x1", "running-one"}, refused},
        // A command's own options also before its words, each once.
        {{"--watch", "status"}, Given([](CliOptions& o) {
             o.Command = "status";
             o.Watch = true;
         })},
        {{"--rates", "9600", "scan"}, Given([](CliOptions& o) {
             o.Command = "scan";
             o.Rates = {9600};
         })},
        {{"--steps", "3", "outputs", "running-one", "--steps", "4"}, refused},
        {{"--watch", "status", "clear"}, refused},
        {{"--margin", "5", "identify"}, refused},
        // Names in any letter case, Czech capitals too.
        {{"identify", "--parity", "SUDÁ"}, Given([](CliOptions& o) {
             o.Command = "identify";
             // SUDÁ in capitals still gives parity 0, even.
             o.Parity = 0;
         })},
        {{"identify", "--parity", "Žádná", "--protocol", "MODBUS RTU"}, Given([](CliOptions& o) {
             o.Command = "identify";
             o.Parity = 2;
             o.Protocol = 1;
         })},
        {{"identify", "--parity", "LICHÁ", "--interface", "KX-330"}, Given([](CliOptions& o) {
             o.Command = "identify";
             o.Parity = 1;
             o.InterfaceType = 4;
         })},
        // Dotted decimal only: CLI11's own check reads C integers.
        {{"identify", "--ip", "0x7f.0.0.1"}, refused},
        {{"identify", "--ip", "127.0.0.1."}, refused},
        {{"identify", "--ip", "127.0.0.01"}, refused},
        {{"identify", "--ip", "+127.0.0.1"}, refused},
    };
    // Each row is parsed into a fresh CliOptions; line joins the arguments for the failure
    // messages.
    for (const OptionCase& c : cases) {
        CliOptions options;
        std::string error;
        const bool accepted = ParseOptions(c.Args, options, error);
        std::string line;
        for (const std::string& arg : c.Args) {
            line += arg + " ";
        }
        // Acceptance must match whether the row has an Expected; a wrong acceptance is reported
        // here alone, without the field comparison.
        EXPECT_EQ(accepted, c.Expected.has_value()) << line << error;
        if (accepted && c.Expected) {
            ExpectSameOptions(options, *c.Expected, line);
        } else if (!accepted) {
            // Every refusal must explain itself.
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
    // The repeated 19200 is dropped and the order stays as typed, 19200 before 600.
    EXPECT_EQ(options.Rates, (std::vector<std::uint32_t>{19200, 600}));
    EXPECT_EQ(options.FirstAddress, 7);
    EXPECT_EQ(options.LastAddress, 9);
    EXPECT_EQ(options.MarginMs, 0U);

    std::uint32_t word = 0;
    // ParseWord takes the full 32-bit range in hex or decimal: 0xFFFFFFFF and 4294967295 fit, one
    // more in either spelling does not, and a bare 0x or a minus sign is refused.
    EXPECT_TRUE(ParseWord("0xFFFFFFFF", word));
    EXPECT_EQ(word, 0xFFFFFFFFU);
    EXPECT_TRUE(ParseWord("4294967295", word));
    EXPECT_EQ(word, 0xFFFFFFFFU);
    EXPECT_FALSE(ParseWord("4294967296", word));
    EXPECT_FALSE(ParseWord("0x100000000", word));
    EXPECT_FALSE(ParseWord("0x", word));
    EXPECT_FALSE(ParseWord("-1", word));
}

// Extra arguments after a settings file, whether BuildData accepts them, and the interface type,
// UDP port and COM port it should produce.
struct OverrideCase {
    std::vector<std::string> Args;
    bool Accepted;
    int Type;
    std::uint32_t UdpPort;
    int ComPort;
};

TEST(CliConnection, OptionsOverrideTheSettingsFileInterface) {
    // --device sets KXD_COM3 in this process: unset at the start, as it was afterwards.
    testsupport::ScopedEnvironmentVariable com3("KXD_COM3");
    // Cleared here, so the check after the loop sees only what the --device rows set.
    com3.Clear();
    // A settings file with the LAN converter on loopback, written as the program writes it.
    testsupport::TempFolder folder("ostrevan-cli-settings");
    const std::string path = folder / "Ostrevan.ini";
    IniFile ini(path);
    ini.WriteString("Připojení", "Rozhraní", "KX-330");
    ini.WriteString("KX-330", "IP adresa", "127.0.0.1");
    ini.WriteInteger("KX-330", "UDP port", 6000);
    ini.WriteInteger("COMx", "Číslo portu", 3);
    ini.WriteInteger("Připojení", "Adresa", 7);

    // With no options the file's LAN setting stands; --com moves to the Torlink-2 COM library,
    // type 0, which --protocol modbus turns into 5, and --interface modbus-com with torlink2 gives
    // 0; options of another interface are refused, such as Modbus or --euart on LAN, --ip with
    // COM, or --port with --com; --device gives type 0 with the file's port 3 and is refused with
    // lan.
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
        // Every line must parse; only BuildData, which merges the options with the file, may
        // refuse a row.
        ASSERT_TRUE(ParseOptions(args, options, error)) << error;
        // A fresh TData for each row, so no value carries over from the one before.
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
            // The address and IP come from the file in every accepted row, whatever the interface.
            EXPECT_EQ(data.IpAddress, "127.0.0.1") << line;
            EXPECT_EQ(data.ModuleAddress, 7) << line;
        }
    }
    // --device reaches the libraries as the variable of the port, which they read first.
    const char* device = std::getenv("KXD_COM3");
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device, "/dev/ttyUSB7");
}

// A configuration as ParseProfile leaves it: the record's defaults with the row's changes.
ModuleConfig Config(const std::function<void(ModuleConfig&)>& change) {
    // A default ModuleConfig with only the fields a row names changed; everything else must keep
    // its default.
    ModuleConfig config;
    change(config);
    return config;
}

// A text as an editor on Windows saves it in UTF-16, with its byte order mark or without.
std::string Utf16(std::u16string_view text, bool bigEndian, bool mark) {
    // Two bytes for each UTF-16 unit, high first for big-endian and low first otherwise: '['
    // (0x5B) becomes 00 5B or 5B 00; the mark U+FEFF goes first when asked.
    std::string bytes;
    const auto put = [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    if (mark) {
        put(u'\uFEFF');
    }
    for (const char16_t unit : text) {
        put(unit);
    }
    return bytes;
}

// A profile text and, when it is accepted, the items ParseProfile lists and the values it fills.
struct ProfileCase {
    std::string Text;
    bool Accepted;
    std::vector<std::uint8_t> Items; // when accepted
    ModuleConfig Values;             // when accepted
};

TEST(CliProfile, UnknownKeysAndValuesOutOfRangeAreRefused) {
    // Codes as the module stores them: rate 0 = 600 Bd ... 4 = 9600 Bd, 5 = 19200 Bd ...
    // 8 = 115200 Bd; parity 0 even, 1 odd, 2 none; protocol 0 Torlink-2, 1 Modbus RTU.
    const std::vector<ProfileCase> cases{
        {"[komunikace]\nadresa=5\n", true, {63}, Config([](ModuleConfig& c) { c.Address = 5; })},
        {"[vystupy]\nnegace=0x1\n[komunikace]\nrychlost=19200\n",
         true,
         {62, 34, 37, 40, 43},
         Config([](ModuleConfig& c) {
             c.BaudCode = 5;
             // negace=0x1 sets only the array's first byte; one key of vystupy lists four items,
             // where each key of komunikace lists one.
             c.OutputNegation = {0x01, 0x00, 0x00, 0x00};
         })},
        {"[komunikace]\nrychlost=600\n", true, {62}, Config([](ModuleConfig& c) {
             // The slowest rate gives code 0.
             c.BaudCode = 0;
         })},
        {"[komunikace]\nrychlost=115200\n", true, {62}, Config([](ModuleConfig& c) {
             // The fastest rate gives code 8.
             c.BaudCode = 8;
         })},
        {"; comment\n# comment\n\n[vystupy]\n doba_platnosti = 255 \r\n",
         true,
         {52},
         Config([](ModuleConfig& c) { c.ValidityTime = 255; })},
        {"[komunikace]\nadresa=5   ; 0-255\n", true, {63}, Config([](ModuleConfig& c) {
             // A ; comment after the value is cut off along with the spaces before it; the next
             // row, with nothing before the ;, is refused.
             c.Address = 5;
         })},
        {"[komunikace]\nadresa=; 5\n", false, {}, {}},
        {"[komunikace]\nparita=lichá\nprotokol=modbus\n",
         true,
         {60, 59},
         Config([](ModuleConfig& c) {
             // parita and protokol add one item each.
             c.Parity = 1;
             c.Protocol = 1;
         })},
        {"[vystupy]\npocatecni_stav=0x80000001\nnegace=4026531840\n",
         true,
         {32, 35, 38, 41, 34, 37, 40, 43},
         Config([](ModuleConfig& c) {
             // Words are stored lowest byte first: 0x80000001 fills bytes 01 00 00 80, and decimal
             // 4026531840, which is 0xF0000000, fills 00 00 00 F0.
             c.InitialState = {0x01, 0x00, 0x00, 0x80};
             c.OutputNegation = {0x00, 0x00, 0x00, 0xF0};
         })},
        // Windows-1250, as an editor on Windows writes it, with and without a UTF-8 look-alike.
        {"[komunikace]\r\nparita=sud\xE1\r\nprotokol=Torlink-2\r\n",
         true,
         {60, 59},
         Config([](ModuleConfig& c) {
             // Lines ended by CR LF and a value in a single-byte encoding still give even parity
             // and Torlink-2.
             c.Parity = 0;
             c.Protocol = 0;
         })},
        {"[komunikace]\nparita=\xC5\xBE\xC3\xA1"
         "dn\xC3\xA1\n",
         true,
         {60},
         Config([](ModuleConfig& c) { c.Parity = 2; })},
        {"\xEF\xBB\xBF[komunikace]\nparita=lich\xC3\xA1\n", true, {60}, Config([](ModuleConfig& c) {
             c.Parity = 1;
         })},
        {"[komunikace]\nadresa=256\n", false, {}, {}},
        {"[komunikace]\nadresa=-1\n", false, {}, {}},
        {"[komunikace]\nadresa=x10\n", false, {}, {}},
        {"[komunikace]\nadresa=$10\n", false, {}, {}},
        {"[komunikace]\nrychlost=9601\n", false, {}, {}},
        {"[komunikace]\nparita=purple\n", false, {}, {}},
        {"[komunikace]\nparita=sud\xC3\xA1\xE1\n", false, {}, {}},
        {"[komunikace]\nprotokol=can\n", false, {}, {}},
        {"[vystupy]\nnegace=0x123456789\n", false, {}, {}},
        {"[vystupy]\ndoba_platnosti=256\n", false, {}, {}},
        {"[komunikace]\nadresse=5\n", false, {}, {}},
        {"[komunikace]\nadresa=5\nadresa=6\n", false, {}, {}},
        {"[komunikace]\nadresa=5\n[komunikace]\nrychlost=9600\n", false, {}, {}},
        {"[jinde]\nadresa=5\n", false, {}, {}},
        {"[komunikace]\nnegace=0x1\n", false, {}, {}},
        {"adresa=5\n", false, {}, {}},
        {"[komunikace]\nadresa\n", false, {}, {}},
        {"", false, {}, {}},
        // Words in any letter case, Czech capitals too, in both encodings; keys and sections
        // only as written.
        {"[komunikace]\nparita=SUDÁ\nprotokol=MODBUS RTU\n",
         true,
         {60, 59},
         Config([](ModuleConfig& c) {
             // Words in capitals match, and the Modbus word may be written MODBUS RTU; keys and
             // sections in capitals are refused in the rows after.
             c.Parity = 0;
             c.Protocol = 1;
         })},
        {"[komunikace]\r\nparita=\x8E\xC1"
         "DN\xC1\r\n",
         true,
         {60},
         Config([](ModuleConfig& c) { c.Parity = 2; })},
        {"[komunikace]\nparita=Lichá\n", true, {60}, Config([](ModuleConfig& c) { c.Parity = 1; })},
        {"[komunikace]\nPARITA=sudá\n", false, {}, {}},
        {"[KOMUNIKACE]\nparita=sudá\n", false, {}, {}},
        // UTF-16 with its mark, as Notepad saves "Unicode", in either byte order.
        {Utf16(u"[komunikace]\r\nparita=SUDÁ\r\nprotokol=Torlink-2\r\n", false, true),
         true,
         {60, 59},
         Config([](ModuleConfig& c) {
             // UTF-16 with its mark is read like the same text in UTF-8; without the mark, or with
             // an odd byte left at the end, it is refused.
             c.Parity = 0;
             c.Protocol = 0;
         })},
        {Utf16(u"[komunikace]\nparita=žádná ; bez parity\n", true, true),
         true,
         {60},
         Config([](ModuleConfig& c) { c.Parity = 2; })},
        {Utf16(u"[komunikace]\nparita=lichá\n", false, false), false, {}, {}},
        {Utf16(u"[komunikace]\nparita=lichá\n", true, false), false, {}, {}},
        {Utf16(u"[komunikace]\nparita=lich", false, true) + "\xE1", false, {}, {}},
    };
    // Refused rows cover values out of range or of the wrong form, unknown words, keys and
    // sections, a repeated key or section, a key in the wrong section or before any section, a key
    // without =, and an empty text.
    for (const ProfileCase& c : cases) {
        Profile profile;
        std::string error;
        EXPECT_EQ(ParseProfile(c.Text, profile, error), c.Accepted) << c.Text << error;
        if (c.Accepted) {
            EXPECT_EQ(profile.Items, c.Items) << c.Text;
            EXPECT_EQ(profile.Values, c.Values) << c.Text;
        } else {
            // Every refusal must carry a message.
            EXPECT_FALSE(error.empty()) << c.Text;
        }
    }
}

// A UTF-16 text without its mark is named as what it is, not as a broken first line.
TEST(CliProfile, UnmarkedUtf16IsRefusedNamingTheEncoding) {
    for (const bool bigEndian : {false, true}) {
        Profile profile;
        std::string error;
        EXPECT_FALSE(ParseProfile(Utf16(u"[vystupy]\r\ndoba_platnosti=9\r\n", bigEndian, false),
                                  profile, error));
        // The error names the byte order that the text was written in.
        EXPECT_NE(error.find(bigEndian ? "UTF-16 BE" : "UTF-16 LE"), std::string::npos) << error;
        // It must not hold Řádek, the word this check takes as the mark of a broken-line report.
        EXPECT_EQ(error.find("Řádek"), std::string::npos) << error;
    }
}

TEST(CliProfile, WhatConfigReadPrintsIsAProfileOfEveryItem) {
    ModuleConfig config;
    config.Address = 201;
    config.BaudCode = 8;
    config.Parity = 2;
    config.Protocol = 1;
    // Each word prints with its last byte first: negace {01, 80, 00, FF} becomes 0xFF008001 and
    // pocatecni_stav {AA, 55, 0F, F0} becomes 0xF00F55AA.
    config.OutputNegation = {0x01, 0x80, 0x00, 0xFF};
    config.InitialState = {0xAA, 0x55, 0x0F, 0xF0};
    config.ValidityTime = 120;
    // Rate code 8 is 115200 Bd, parity 2 none, protocol 1 Modbus RTU; words DOUT0-DOUT7 last.
    EXPECT_EQ(FormatProfile(config), "[komunikace]\n"
                                     "adresa=201\n"
                                     "rychlost=115200\n"
                                     "parita=žádná\n"
                                     "protokol=Modbus RTU\n"
                                     "[vystupy]\n"
                                     "negace=0xFF008001\n"
                                     "pocatecni_stav=0xF00F55AA\n"
                                     "doba_platnosti=120\n");
    Profile profile;
    std::string error;
    // Parsing the printed text gives the same values back and lists every item.
    ASSERT_TRUE(ParseProfile(FormatProfile(config), profile, error)) << error;
    EXPECT_EQ(profile.Values, config);
    EXPECT_EQ(profile.Items, AllItems());
    // Thirteen: four keys of komunikace, four items each for negace and pocatecni_stav as the rows
    // above show, and one for doba_platnosti.
    EXPECT_EQ(AllItems().size(), 13U);
}

// The time each protocol's exchange takes on the line at one rate, in whole milliseconds.
struct TimeCase {
    std::uint32_t Rate;
    std::uint32_t Torlink2Ms; // 11 + 13 bytes of 10 bits
    std::uint32_t ModbusMs;   // 14 + 14 bytes and 2 x 3.5 characters of silence, 11 bits each
};

// Worked by hand: Torlink-2 carries 240 bits, Modbus RTU 35 characters of 11 bits, 385 bits;
// each rounded up to a whole millisecond.
const std::vector<TimeCase>& LineTimes() {
    // For example, Torlink-2's 240 bits at 19200 Bd take 12.5 ms, rounded up to 13; Modbus's 385
    // bits at 600 Bd take 641.7 ms, hence 642; 240 bits at 115200 Bd take 2.08 ms, so 3.
    static const std::vector<TimeCase> times{
        {600, 400, 642}, {1200, 200, 321}, {2400, 100, 161}, {4800, 50, 81}, {9600, 25, 41},
        {19200, 13, 21}, {38400, 7, 11},   {57600, 5, 7},    {115200, 3, 4},
    };
    return times;
}

TEST(CliScan, LineTimeCountsTheFramesOfEachProtocol) {
    // As the plan test's rows read: type, protocol, parity.
    const ScanVariant torlink2{0, 0, 2};
    const ScanVariant modbusEven{5, 1, 0};
    const ScanVariant modbusOdd{5, 1, 1};
    // Without parity a second stop bit keeps the character at 11 bits.
    const ScanVariant modbusNone{5, 1, 2};
    for (const TimeCase& t : LineTimes()) {
        // All three Modbus parities give one time, since each character counts 11 bits.
        EXPECT_EQ(LineTimeMs(t.Rate, torlink2), t.Torlink2Ms) << t.Rate;
        EXPECT_EQ(LineTimeMs(t.Rate, modbusEven), t.ModbusMs) << t.Rate;
        EXPECT_EQ(LineTimeMs(t.Rate, modbusOdd), t.ModbusMs) << t.Rate;
        EXPECT_EQ(LineTimeMs(t.Rate, modbusNone), t.ModbusMs) << t.Rate;
        // A zero margin leaves the line time alone, and a margin of 150 is added on top of it.
        EXPECT_EQ(AttemptTimeoutMs(t.Rate, torlink2, 0), t.Torlink2Ms) << t.Rate;
        EXPECT_EQ(AttemptTimeoutMs(t.Rate, modbusOdd, 150), t.ModbusMs + 150) << t.Rate;
    }
    // The default margin at 9600 Bd, as --help and the manual give them.
    EXPECT_EQ(AttemptTimeoutMs(9600, torlink2, 20), 45U);
    // 25 + 20 = 45 and 41 + 20 = 61.
    EXPECT_EQ(AttemptTimeoutMs(9600, modbusNone, 20), 61U);
    // A rate beyond the list still gets a time-out the library can wait.
    EXPECT_EQ(LineTimeMs(1000000, torlink2), 1U);
    // 240 bits at 4000000 Bd take 0.06 ms; rounding up gives 1 rather than 0.
    EXPECT_EQ(AttemptTimeoutMs(4000000, torlink2, 0), 1U);
}

// An empty Parity or Protocol stands for the option not given.
struct PlanCase {
    const char* Name;
    std::uint8_t InterfaceType;
    std::optional<std::uint8_t> Parity;
    std::optional<std::uint8_t> Protocol;
    std::vector<ScanVariant> Variants; // in the order scanned
};

TEST(CliScan, PlanCoversEveryProtocolTheInterfaceCarries) {
    // Type 0 is the Torlink-2 COM library, 5 the Modbus RTU one, 4 the LAN converter.
    const std::vector<PlanCase> cases{
        {"COM: Torlink-2, then Modbus RTU even, odd, none",
         0,
         {},
         {},
         {{0, 0, 2}, {5, 1, 0}, {5, 1, 1}, {5, 1, 2}}},
        {"the Modbus COM setting scans the same",
         5,
         {},
         {},
         {{0, 0, 2}, {5, 1, 0}, {5, 1, 1}, {5, 1, 2}}},
        {"COM, odd parity only", 0, 1, {}, {{0, 0, 2}, {5, 1, 1}}},
        {"COM, Modbus RTU only", 0, {}, 1, {{5, 1, 0}, {5, 1, 1}, {5, 1, 2}}},
        {"COM, Modbus RTU without parity", 0, 2, 1, {{5, 1, 2}}},
        {"COM, Torlink-2 only", 0, {}, 0, {{0, 0, 2}}},
        {"LAN: Torlink-2 only", 4, {}, {}, {{4, 0, 2}}},
        {"PCI card: Torlink-2 only", 2, {}, {}, {{2, 0, 2}}},
    };
    // All nine rates, the commonest first and the slowest last.
    const std::vector<std::uint32_t> allRates{9600, 19200, 38400, 57600, 115200,
                                              4800, 2400,  1200,  600};
    // Each row sets only the interface type and the parity and protocol options; everything else
    // is a default.
    for (const PlanCase& c : cases) {
        TData data;
        data.InterfaceType = c.InterfaceType;
        CliOptions options;
        options.Parity = c.Parity;
        options.Protocol = c.Protocol;
        ScanPlan plan;
        std::string error;
        ASSERT_TRUE(MakeScanPlan(options, data, plan, error)) << c.Name << error;
        // The count is checked first, so the loop below never reads past the plan's end.
        ASSERT_EQ(plan.Variants.size(), c.Variants.size()) << c.Name;
        for (std::size_t i = 0; i < c.Variants.size(); ++i) {
            EXPECT_EQ(plan.Variants[i].Type, c.Variants[i].Type) << c.Name << " #" << i;
            EXPECT_EQ(plan.Variants[i].Protocol, c.Variants[i].Protocol) << c.Name << " #" << i;
            EXPECT_EQ(plan.Variants[i].Parity, c.Variants[i].Parity) << c.Name << " #" << i;
        }
        // Without --rates, --addresses or --margin the plan takes all nine rates, addresses 0 to
        // 255 and a 20 ms margin.
        EXPECT_EQ(plan.Rates, allRates) << c.Name;
        EXPECT_EQ(plan.FirstAddress, 0) << c.Name;
        EXPECT_EQ(plan.LastAddress, 255) << c.Name;
        EXPECT_EQ(plan.MarginMs, 20U) << c.Name;
        // Attempts multiplies rates, variants and addresses: 9 x 4 x 256 = 9216 for a full COM
        // scan.
        EXPECT_EQ(plan.Attempts(), 9L * static_cast<long>(c.Variants.size()) * 256) << c.Name;
    }

    // Modbus RTU exists only on a COM port.
    TData lan;
    // Asking for Modbus RTU on the LAN converter fails with a message instead of giving a plan.
    lan.InterfaceType = 4;
    CliOptions modbus;
    modbus.Protocol = 1;
    ScanPlan plan;
    std::string error;
    EXPECT_FALSE(MakeScanPlan(modbus, lan, plan, error));
    EXPECT_FALSE(error.empty());
}

TEST(CliScan, PlanTakesTheRatesAndAddressesAsked) {
    TData data;
    ScanPlan plan;
    std::string error;
    CliOptions options;
    ASSERT_TRUE(ParseOptions(
        {"scan", "--rates", "19200,600", "--addresses", "7-9", "--margin", "5"}, options, error))
        << error;
    // The default TData's interface, with the parsed options.
    ASSERT_TRUE(MakeScanPlan(options, data, plan, error)) << error;
    EXPECT_EQ(plan.Rates, (std::vector<std::uint32_t>{19200, 600}));
    EXPECT_EQ(plan.FirstAddress, 7);
    EXPECT_EQ(plan.LastAddress, 9);
    EXPECT_EQ(plan.MarginMs, 5U);
    // 2 rates, 4 variants and 3 addresses give 24.
    EXPECT_EQ(plan.Attempts(), 2L * 4 * 3);

    // --rate and --address narrow the scan to one of each.
    options = CliOptions{};
    ASSERT_TRUE(ParseOptions({"scan", "--rate", "38400", "--address", "201"}, options, error))
        << error;
    ASSERT_TRUE(MakeScanPlan(options, data, plan, error)) << error;
    EXPECT_EQ(plan.Rates, (std::vector<std::uint32_t>{38400}));
    EXPECT_EQ(plan.FirstAddress, 201);
    EXPECT_EQ(plan.LastAddress, 201);
    // One rate, four variants and one address give 4.
    EXPECT_EQ(plan.Attempts(), 4L);
}

} // namespace
} // namespace cli
} // namespace ostrevan
