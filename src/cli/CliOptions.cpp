/*
 * Parses the command line into CliOptions with CLI11 and holds the tables that turn interface,
 * parity and protocol words into codes and codes back into labels. Each option is a row of a
 * static table whose setter both stores and checks its value. A refused value throws OptionRefused
 * out of CLI11's callback, and ParseOptions turns that into the tool's message with the option's
 * valid form. Commands from the command table become nested subcommands. After parsing,
 * ParseOptions rebuilds the chosen words, explains leftovers, missing words and missing operands,
 * and checks that each option given belongs to the chosen command.
 */
#include "cli/CliOptions.h"

#include "cli/CommandTable.h"
#include "text/IntText.h"
#include "transaction/LinkSettings.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace ostrevan::cli {

namespace {

// The text is lowered byte by byte, which makes the name tables match ASCII letters regardless of
// case.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The value is written only on success. Text that TryStrToInt rejects and numbers outside low to
// high both return false and leave value untouched.
bool ParseNumber(const std::string& text, std::int64_t low, std::int64_t high,
                 std::int64_t& value) {
    std::int32_t number = 0;
    if (!text::TryStrToInt(text, number) || number < low || number > high) {
        return false;
    }
    value = number;
    return true;
}

// Passing the range check is not enough: the number must also be one of the listed rates.
bool ParseRate(const std::string& text, std::uint32_t& rate) {
    std::int64_t number = 0;
    if (!ParseNumber(text, 1, 115200, number) ||
        !IsListedRate(static_cast<std::uint32_t>(number))) {
        return false;
    }
    rate = static_cast<std::uint32_t>(number);
    return true;
}

// The text is split at commas and each piece is checked as a rate. Duplicates are dropped and the
// first order is kept: "9600,19200,9600" gives {9600, 19200}.
bool ParseRates(const std::string& text, std::vector<std::uint32_t>& rates) {
    rates.clear();
    std::size_t start = 0;
    // The loop runs while start is not past the end, so an empty piece is parsed and refused. Both
    // "" and "9600," fail as a whole. With "9600,19200", start goes 0, then 5, then 11, and the
    // loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::uint32_t rate = 0;
        if (!ParseRate(text.substr(start, comma - start), rate)) {
            return false;
        }
        if (std::find(rates.begin(), rates.end(), rate) == rates.end()) {
            rates.push_back(rate);
        }
        start = comma + 1;
    }
    return !rates.empty();
}

// "N" or "A-B" within 0..255.
bool ParseAddressRange(const std::string& text, int& first, int& last) {
    // The text is split at the first dash. Negative numbers therefore cannot occur: "-3" leaves an
    // empty first part, which fails. "5" gives 5 to 5, and "8-1" is refused because the end is
    // below the start.
    const std::size_t dash = text.find('-');
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (dash == std::string::npos) {
        if (!ParseNumber(text, 0, 255, a)) {
            return false;
        }
        b = a;
    } else if (!ParseNumber(text.substr(0, dash), 0, 255, a) ||
               !ParseNumber(text.substr(dash + 1), 0, 255, b) || b < a) {
        return false;
    }
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

struct NamedCode {
    const char* Name;
    std::uint8_t Code;
};

// Several spellings map to each interface code: short words, card names and digit aliases. Codes 0
// to 6 index kInterfaceLabels below in the same order.
constexpr std::array<NamedCode, 21> kInterfaceNames{{
    {"com", 0},  {"comx", 0},    {"0", 0}, {"isa", 1},        {"kx-204", 1},      {"1", 1},
    {"pci", 2},  {"kx-310", 2},  {"2", 2}, {"usb", 3},        {"kx-320", 3},      {"3", 3},
    {"lan", 4},  {"kx-330", 4},  {"4", 4}, {"modbus-com", 5}, {"modbus comx", 5}, {"5", 5},
    {"quad", 6}, {"kx-340q", 6}, {"6", 6},
}};

// Indexed by interface code. The Modbus variant of the COM port is code 5, not an option of code
// 0.
constexpr std::array<const char*, 7> kInterfaceLabels{"Standardní COMx (Torlink-2)",
                                                      "ISA karta KX-204",
                                                      "PCI karta KX-310",
                                                      "USB konvertor KX-320",
                                                      "LAN konvertor KX-330",
                                                      "Standardní COMx (Modbus RTU)",
                                                      "PCI karta KX-340Q"};

// Codes 0, 1 and 2 are even, odd and none. ParityLabel and ParityJsonName index their arrays by
// the same codes. Each parity is listed with and without accents and in English.
constexpr std::array<NamedCode, 9> kParityNames{{{"sudá", 0},
                                                 {"suda", 0},
                                                 {"even", 0},
                                                 {"lichá", 1},
                                                 {"licha", 1},
                                                 {"odd", 1},
                                                 {"žádná", 2},
                                                 {"zadna", 2},
                                                 {"none", 2}}};

constexpr std::array<NamedCode, 6> kProtocolNames{{{"torlink-2", 0},
                                                   {"torlink2", 0},
                                                   {"modbus rtu", 1},
                                                   {"modbus-rtu", 1},
                                                   {"modbus", 1},
                                                   {"rtu", 1}}};

// A linear search over a small table. The name is lowered first, so "LAN" and "Lan" find "lan".
template <std::size_t N>
std::optional<std::uint8_t> Lookup(const std::array<NamedCode, N>& table, const std::string& name) {
    const std::string key = Lower(name);
    for (const NamedCode& entry : table) {
        if (key == entry.Name) {
            return entry.Code;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint8_t> InterfaceFromName(const std::string& name) {
    return Lookup(kInterfaceNames, name);
}

const char* InterfaceLabel(std::uint8_t type) {
    // Codes outside the table give "?" instead of reading past the array.
    return type < kInterfaceLabels.size() ? kInterfaceLabels[type] : "?";
}

std::optional<std::uint8_t> ParityFromName(const std::string& name) {
    return Lookup(kParityNames, name);
}

const char* ParityLabel(std::uint8_t position) {
    constexpr std::array<const char*, 3> labels{"sudá", "lichá", "žádná"};
    return position < labels.size() ? labels[position] : "?";
}

const char* ParityJsonName(std::uint8_t position) {
    constexpr std::array<const char*, 3> names{"even", "odd", "none"};
    return position < names.size() ? names[position] : "?";
}

std::optional<std::uint8_t> ProtocolFromName(const std::string& name) {
    return Lookup(kProtocolNames, name);
}

const char* ProtocolLabel(std::uint8_t protocol) {
    return protocol == 0 ? "Torlink-2" : protocol == 1 ? "Modbus RTU" : "?";
}

const char* ProtocolJsonName(std::uint8_t protocol) {
    return protocol == 0 ? "torlink2" : protocol == 1 ? "modbus" : "?";
}

bool IsIpv4Address(const std::string& text) {
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string number = text.substr(start, end - start);
        // A piece has at most three digits and only digits, so stoi cannot throw or overflow here.
        if (number.empty() || number.size() > 3 ||
            !std::all_of(number.begin(), number.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }) ||
            std::stoi(number) > 255) {
            return false;
        }
        // Three dots between the four numbers, nothing after the last.
        if ((part < 3) != (end < text.size())) {
            return false;
        }
        // A false return always comes before start could pass the end, so substr never gets a
        // start beyond the string. With "1.2.3", the third piece ends at the end while part < 3,
        // and the string is refused. With "1.2.3.4.5", the fourth piece is followed by a dot, and
        // it is refused as well.
        start = end + 1;
    }
    return true;
}

// A 32-bit word in decimal, or in hex after "0x", "0X" or "$": "$FF" and "0xff" both give 255.
bool ParseWord(const std::string& text, std::uint32_t& word) {
    if (text.empty()) {
        return false;
    }
    std::size_t digits = 0;
    int base = 10;
    // rfind with position 0 tests only for a prefix.
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        digits = 2;
        base = 16;
    } else if (text[0] == '$') {
        digits = 1;
        base = 16;
    }
    const std::string body = text.substr(digits);
    // At most 8 hex or 10 decimal digits, so the uint64 accumulator cannot overflow. Leading zeros
    // count toward the limit, so "0x000000001" is refused.
    if (body.empty() || body.size() > (base == 16 ? 8U : 10U)) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : body) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0) {
            return false;
        }
        // A letter in decimal text, or a non-hex character in hex text, makes digit -1, and the
        // whole word is refused.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    // Ten decimal digits can exceed 32 bits: "4294967296" passes the length check and is refused
    // here.
    if (value > 0xFFFFFFFFULL) {
        return false;
    }
    word = static_cast<std::uint32_t>(value);
    return true;
}

namespace {

// An option's value refused by its own rule; the message is the tool's.
class OptionRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option of the command line: its name (and short name), whether a value follows it,
// and how that value lands in the options. Which commands take it is the command table's.
struct OptionRow {
    const char* Names; // CLI11's form: "--help,-h"
    bool TakesValue;
    bool (*Set)(const std::string& value, CliOptions& options); // a flag gets ""
};

// The field stays empty unless the value parses within low to high. A caller that needs another
// type or an offset parses into a local optional first.
template <typename Field>
bool SetNumber(const std::string& value, std::int64_t low, std::int64_t high,
               std::optional<Field>& field) {
    std::int64_t n = 0;
    if (!ParseNumber(value, low, high, n)) {
        return false;
    }
    field = static_cast<Field>(n);
    return true;
}

const std::vector<OptionRow>& OptionTable() {
    // Built once in static storage. ParseOptions captures rows by reference in CLI11 callbacks, so
    // the rows must outlive the parse. The table's order is also the order of OptionNames.
    static const std::vector<OptionRow> table{
        {"--help,-h", false, [](const std::string&, CliOptions& o) { return o.Help = true; }},
        {"--json", false, [](const std::string&, CliOptions& o) { return o.Json = true; }},
        {"--trace", false, [](const std::string&, CliOptions& o) { return o.Trace = true; }},
        {"--device", true,
         [](const std::string& v, CliOptions& o) {
             // The path lands in the environment and in messages: one line, not empty.
             o.Device = v;
             return !v.empty() && v.find_first_of("\r\n") == std::string::npos;
         }},
        {"--watch", false, [](const std::string&, CliOptions& o) { return o.Watch = true; }},
        {"--force", false, [](const std::string&, CliOptions& o) { return o.Force = true; }},
        {"--settings", true,
         [](const std::string& v, CliOptions& o) {
             // An empty path is refused here. A missing file is found later, in BuildData.
             o.Settings = v;
             return !v.empty();
         }},
        {"--interface", true,
         [](const std::string& v, CliOptions& o) {
             o.InterfaceType = InterfaceFromName(v);
             return o.InterfaceType.has_value();
         }},
        {"--ip", true,
         [](const std::string& v, CliOptions& o) {
             // Checked here, before any library is loaded or socket opened.
             o.Ip = v;
             return IsIpv4Address(v);
         }},
        {"--port", true,
         [](const std::string& v, CliOptions& o) { return SetNumber(v, 1, 65535, o.UdpPort); }},
        {"--udp-timeout", true,
         [](const std::string& v, CliOptions& o) { return SetNumber(v, 1, 65535, o.UdpTimeout); }},
        {"--com", true,
         [](const std::string& v, CliOptions& o) { return SetNumber(v, 1, 255, o.ComPort); }},
        {"--base", true,
         [](const std::string& v, CliOptions& o) {
             std::int32_t base = 0;
             // A trailing h or H is dropped and "$" is put in front, so the value is read as hex:
             // "300h" and "300" both give 0x300. The ISA base address must fit in 16 bits.
             const std::string hex = "$" + (v.size() > 1 && (v.back() == 'h' || v.back() == 'H')
                                                ? v.substr(0, v.size() - 1)
                                                : v);
             if (!text::TryStrToInt(hex, base) || base < 0 || base > 0xFFFF) {
                 return false;
             }
             o.IsaBase = static_cast<std::uint16_t>(base);
             return true;
         }},
        {"--euart", true,
         [](const std::string& v, CliOptions& o) {
             std::optional<std::int32_t> number;
             if (!SetNumber(v, 1, 4, number)) {
                 return false;
             }
             // The user's EUART number 1 to 4 is stored 0-based, as BuildData and the driver's
             // channel slot expect.
             o.Euart = *number - 1;
             return true;
         }},
        {"--address", true,
         [](const std::string& v, CliOptions& o) { return SetNumber(v, 0, 255, o.Address); }},
        {"--rate", true,
         [](const std::string& v, CliOptions& o) {
             std::uint32_t rate = 0;
             if (!ParseRate(v, rate)) {
                 return false;
             }
             o.Rate = rate;
             return true;
         }},
        {"--parity", true,
         [](const std::string& v, CliOptions& o) {
             o.Parity = ParityFromName(v);
             return o.Parity.has_value();
         }},
        {"--protocol", true,
         [](const std::string& v, CliOptions& o) {
             o.Protocol = ProtocolFromName(v);
             return o.Protocol.has_value();
         }},
        {"--rates", true,
         [](const std::string& v, CliOptions& o) { return ParseRates(v, o.Rates); }},
        {"--addresses", true,
         [](const std::string& v, CliOptions& o) {
             return ParseAddressRange(v, o.FirstAddress, o.LastAddress);
         }},
        {"--margin", true,
         [](const std::string& v, CliOptions& o) {
             std::optional<std::uint32_t> margin;
             // A margin of 0 is accepted, so scan and diagnose can wait for exactly the frames'
             // time on the line.
             if (!SetNumber(v, 0, 60000, margin)) {
                 return false;
             }
             o.MarginMs = *margin;
             return true;
         }},
        {"--steps", true,
         [](const std::string& v, CliOptions& o) {
             std::optional<int> steps;
             if (!SetNumber(v, 1, 1000000, steps)) {
                 return false;
             }
             o.Steps = *steps;
             return true;
         }},
    };
    return table;
}

// The long name of an option: "--help" of "--help,-h".
std::string LongName(const OptionRow& row) {
    // A row without a comma has only a long name, and find then returns npos, so substr returns
    // the whole string.
    const std::string names = row.Names;
    return names.substr(0, names.find(','));
}

// Only long names are compared. This is used for "--name=" arguments, which RefuseEmptyValues
// catches before CLI11 sees them.
bool IsKnownOption(const std::string& name) {
    const auto& table = OptionTable();
    return std::any_of(table.begin(), table.end(),
                       [&](const OptionRow& row) { return LongName(row) == name; });
}

// The form a refused value should have had, shown with the refusal.
std::string ValidForm(const std::string& name) {
    static const std::array<std::pair<const char*, const char*>, 17> forms{{
        {"--com", "číslo portu 1-255, např. --com 1 pro COM1"},
        {"--addresses", "adresa nebo rozsah A-B v mezích 0-255, např. --addresses 1-8"},
        {"--address", "číslo 0-255, např. --address 1 nebo --address 0x10"},
        {"--rate", "600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 nebo 115200"},
        {"--rates", "rychlosti oddělené čárkou, např. --rates 9600,19200"},
        {"--interface", "com, modbus-com, isa, pci, usb, lan, quad nebo 0-6"},
        {"--ip", "adresa IPv4, např. --ip 127.0.0.1"},
        {"--port", "číslo 1-65535"},
        {"--udp-timeout", "milisekundy 1-65535"},
        {"--base", "šestnáctkové číslo, např. --base 300h"},
        {"--euart", "číslo 1-4"},
        {"--parity", "sudá, lichá nebo žádná"},
        {"--protocol", "torlink2 nebo modbus"},
        {"--margin", "milisekundy 0-60000"},
        {"--steps", "číslo 1-1000000"},
        {"--device", "cesta k zařízení, např. --device /dev/ttyUSB0"},
        {"--settings", "cesta k souboru nastavení"},
    }};
    for (const auto& [option, form] : forms) {
        if (name == option) {
            return std::string(" Platný tvar: ") + form + ".";
        }
    }
    return {};
}

std::string RefusedValueMessage(const std::string& name, const std::string& value) {
    return "Neplatná hodnota volby " + name + ": \"" + value + "\"." + ValidForm(name);
}

// "--rate=" is a value left empty; the parser would take the next argument in its place.
bool RefuseEmptyValues(const std::vector<std::string>& args, std::string& error) {
    // Nothing after "--" is taken as an option.
    for (const std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        // The first '=' must be the last character and something must stand before it: "--rate="
        // is caught, while "--rate=9600" and "--=" are not.
        if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.find('=') == arg.size() - 1) {
            const std::string name = arg.substr(0, arg.size() - 1);
            error =
                IsKnownOption(name) ? RefusedValueMessage(name, "") : "Neznámá volba " + name + ".";
            return false;
        }
    }
    return true;
}

// The commands of the table as CLI11 subcommands, a two-word command as a subcommand of its
// first word; each command's operand as its positional argument.
void AddCommands(CLI::App& app, CliOptions& options) {
    // Each row's words are walked from the first. Existing subcommands are reused, so "config
    // read" and "config write" share one "config" node.
    for (const CommandRow& row : CommandTable()) {
        CLI::App* node = &app;
        std::string_view rest = row.Words;
        while (!rest.empty()) {
            const std::size_t blank = std::min(rest.find(' '), rest.size());
            const std::string word(rest.substr(0, blank));
            rest.remove_prefix(std::min(blank + 1, rest.size()));
            CLI::App* child = nullptr;
            // An empty filter lists every subcommand of the node, not only those parsed.
            for (CLI::App* existing : node->get_subcommands({})) {
                if (existing->get_name() == word) {
                    child = existing;
                }
            }
            node = child != nullptr ? child : node->add_subcommand(word);
        }
        if (!row.Operand.empty()) {
            // Every command with an operand binds the same field. Only the chosen command's
            // positional value can be parsed into it.
            node->add_option("operand", options.Operand);
        }
    }
}

// The words of the command given: the subcommands parsed, from the top.
std::string ChosenWords(const CLI::App& app) {
    // The chosen path is followed from the top until a node has no parsed subcommand. "config
    // write" yields "config" and then "config write".
    std::string words;
    const CLI::App* node = &app;
    for (;;) {
        const auto chosen = node->get_subcommands();
        if (chosen.empty()) {
            return words;
        }
        node = chosen.front();
        words += (words.empty() ? "" : " ") + node->get_name();
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Words that begin commands without being one ("config"): the commands they begin, for the
// message; empty for any other words.
std::string CommandsBeginningWith(const std::string& words) {
    std::string commands;
    for (const CommandRow& row : CommandTable()) {
        // The prefix must be followed by a space, so whole words are matched: "config" finds
        // "config read" and "config write".
        if (row.Words.size() > words.size() && row.Words.substr(0, words.size()) == words &&
            row.Words[words.size()] == ' ') {
            commands += (commands.empty() ? "" : " nebo ") + std::string(row.Words);
        }
    }
    return commands;
}

std::string UnknownCommandMessage(const std::string& given, const std::string& words) {
    const std::string commands = words.empty() ? "" : CommandsBeginningWith(words);
    return "Neznámý příkaz " + Quoted(given) + "." +
           (commands.empty() ? "" : " Možné příkazy: " + commands + ".");
}

// The message for what the parser left over: an unknown option, an unknown command or an
// argument too many.
std::string LeftOverMessage(const std::string& arg, const std::string& words) {
    // Whatever starts with a dash, other than "--", is an unknown option. For "--foo=1" only
    // "--foo" is named.
    if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
        return "Neznámá volba " + arg.substr(0, arg.find('=')) + ".";
    }
    // Without a complete command, the leftover extends the words into the unknown command. With
    // words "config" and leftover "erase", "config erase" is reported along with the commands
    // starting with "config".
    if (words.empty() || FindCommand(words) == nullptr) {
        return UnknownCommandMessage(words.empty() ? arg : words + " " + arg, words);
    }
    // The words form a command, so the leftover is one argument too many, as in "identify foo".
    return "Nadbytečný argument " + Quoted(arg) + ".";
}

// An option of one command given with another.
bool CheckOwners(const CLI::App& app, const std::string& words, std::string& error) {
    // Options that no command lists apply to every command. An option listed by commands is
    // refused with any other command, and the message names the commands that take it.
    for (const OptionRow& row : OptionTable()) {
        const std::string name = LongName(row);
        // Every row was added to the app, so get_option finds each long name. count() is zero for
        // options not given.
        if (app.get_option(name)->count() == 0) {
            continue;
        }
        std::string owners;
        bool owned = false;
        for (const CommandRow& command : CommandTable()) {
            if (std::find(command.Options.begin(), command.Options.end(), name) !=
                command.Options.end()) {
                owners += (owners.empty() ? "" : " nebo ") + std::string(command.Words);
                owned = owned || command.Words == words;
            }
        }
        if (!owners.empty() && !owned) {
            error = "Volba " + name + " patří k příkazu " + owners + ".";
            return false;
        }
    }
    return true;
}

// CLI11's word for a value missing or given twice, as the tool words it.
std::string MismatchMessage(const CLI::App& app, const CLI::ArgumentMismatch& mismatch) {
    const std::string what = mismatch.what();
    // The text before the first colon of CLI11's message is taken as the option's name.
    const std::string name = what.substr(0, what.find(':'));
    for (const OptionRow& row : OptionTable()) {
        // An option counted more than once was given twice, which the Throw policy forbids. Any
        // other mismatch is reported as a missing value.
        if (LongName(row) == name && app.get_option(name)->count() > 1) {
            return "Volba " + name + " je uvedena vícekrát.";
        }
    }
    return "Volbě " + name + " chybí hodnota.";
}

} // namespace

// The long names in the option table's order.
std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (const OptionRow& row : OptionTable()) {
        names.push_back(LongName(row));
    }
    return names;
}

// Empty "--name=" values are refused before CLI11 runs. Then parsing and the setters run, and
// finally the command checks. Command is set only when every check has passed.
bool ParseOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
    if (!RefuseEmptyValues(args, error)) {
        return false;
    }
    CLI::App app("ostrevan-cli");
    app.set_help_flag(); // the tool's own --help text (Cli.cpp)
    app.allow_extras();  // what is left over gets the tool's own message
    app.fallthrough();   // options also behind the command's words
    for (const OptionRow& row : OptionTable()) {
        CLI::Option* option =
            row.TakesValue
                ? app.add_option_function<std::string>(
                      row.Names,
                      [&options, &row](const std::string& value) {
                          // A refused value throws from inside CLI11's callback. Parsing stops
                          // there, and the throw reaches the OptionRefused handler below.
                          if (!row.Set(value, options)) {
                              throw OptionRefused(RefusedValueMessage(LongName(row), value));
                          }
                      })
                : app.add_flag_callback(row.Names, [&options, &row] { row.Set({}, options); });
        // A second use of any option throws ArgumentMismatch instead of overriding the first.
        option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
    AddCommands(app, options);
    try {
        // CLI11's vector overload takes the arguments in reverse order and pops them from the
        // back, so the list is reversed first.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const OptionRefused& refused) {
        error = refused.what();
        return false;
    } catch (const CLI::ArgumentMismatch& mismatch) {
        error = MismatchMessage(app, mismatch);
        return false;
    } catch (const CLI::ParseError& other) {
        error = std::string("Chybná příkazová řádka: ") + other.what();
        return false;
    }
    // With --help, nothing else is required: no command, no operand, no ownership check.
    if (options.Help) {
        return true;
    }
    const std::string words = ChosenWords(app);
    // Leftovers are explained before a missing command is reported, so a mistyped command word
    // names the word given.
    if (const auto leftOver = app.remaining(); !leftOver.empty()) {
        error = LeftOverMessage(leftOver.front(), words);
        return false;
    }
    // The lookup result is kept, but an empty command line is reported first, with a pointer to
    // --help.
    const CommandRow* command = FindCommand(words);
    if (words.empty()) {
        error = "Chybí příkaz (ostrevan-cli --help vypíše příkazy).";
        return false;
    }
    if (command == nullptr) {
        const std::string commands = CommandsBeginningWith(words);
        error = commands.empty()
                    ? UnknownCommandMessage(words, words)
                    : "Příkaz " + Quoted(words) + " potřebuje další slovo: " + commands + ".";
        return false;
    }
    // The operand is checked only after the command is known. A command without an operand never
    // gets this error.
    if (!command->Operand.empty() && options.Operand.empty()) {
        error = "Příkazu " + words + " chybí " + std::string(command->Operand) + ".";
        return false;
    }
    if (!CheckOwners(app, words, error)) {
        return false;
    }
    // Command is set only here, once every check has passed.
    options.Command = words;
    return true;
}

} // namespace ostrevan::cli
