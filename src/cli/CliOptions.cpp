#include "cli/CliOptions.h"

#include "text/IntText.h"
#include "transaction/LinkSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <map>

namespace ostrevan::cli {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ParseNumber(const std::string& text, std::int64_t low, std::int64_t high,
                 std::int64_t& value) {
    std::int32_t number = 0;
    if (!text::TryStrToInt(text, number) || number < low || number > high) {
        return false;
    }
    value = number;
    return true;
}

bool ParseRate(const std::string& text, std::uint32_t& rate) {
    std::int64_t number = 0;
    if (!ParseNumber(text, 1, 115200, number) ||
        !IsListedRate(static_cast<std::uint32_t>(number))) {
        return false;
    }
    rate = static_cast<std::uint32_t>(number);
    return true;
}

bool ParseRates(const std::string& text, std::vector<std::uint32_t>& rates) {
    rates.clear();
    std::size_t start = 0;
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

constexpr std::array<NamedCode, 21> kInterfaceNames{{
    {"com", 0},  {"comx", 0},    {"0", 0}, {"isa", 1},        {"kx-204", 1},      {"1", 1},
    {"pci", 2},  {"kx-310", 2},  {"2", 2}, {"usb", 3},        {"kx-320", 3},      {"3", 3},
    {"lan", 4},  {"kx-330", 4},  {"4", 4}, {"modbus-com", 5}, {"modbus comx", 5}, {"5", 5},
    {"quad", 6}, {"kx-340q", 6}, {"6", 6},
}};

constexpr std::array<const char*, 7> kInterfaceLabels{"Standardní COMx (Torlink-2)",
                                                      "ISA karta KX-204",
                                                      "PCI karta KX-310",
                                                      "USB konvertor KX-320",
                                                      "LAN konvertor KX-330",
                                                      "Standardní COMx (Modbus RTU)",
                                                      "PCI karta KX-340Q"};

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

bool ParseWord(const std::string& text, std::uint32_t& word) {
    if (text.empty()) {
        return false;
    }
    std::size_t digits = 0;
    int base = 10;
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        digits = 2;
        base = 16;
    } else if (text[0] == '$') {
        digits = 1;
        base = 16;
    }
    const std::string body = text.substr(digits);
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
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFULL) {
        return false;
    }
    word = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
    using Setter = std::function<bool(const std::string&)>;
    auto number = [](auto& field, std::int64_t low, std::int64_t high) {
        return Setter([&field, low, high](const std::string& value) {
            std::int64_t n = 0;
            if (!ParseNumber(value, low, high, n)) {
                return false;
            }
            field = static_cast<std::remove_reference_t<decltype(*field)>>(n);
            return true;
        });
    };
    const std::map<std::string, Setter> valued{
        {"--settings",
         [&](const std::string& v) {
             options.Settings = v;
             return !v.empty();
         }},
        {"--interface",
         [&](const std::string& v) {
             options.InterfaceType = InterfaceFromName(v);
             return options.InterfaceType.has_value();
         }},
        {"--ip",
         [&](const std::string& v) {
             options.Ip = v;
             return !v.empty();
         }},
        {"--port", number(options.UdpPort, 1, 65535)},
        {"--udp-timeout", number(options.UdpTimeout, 1, 65535)},
        {"--com", number(options.ComPort, 1, 255)},
        {"--base",
         [&](const std::string& v) {
             std::int32_t base = 0;
             const std::string hex = "$" + (v.size() > 1 && (v.back() == 'h' || v.back() == 'H')
                                                ? v.substr(0, v.size() - 1)
                                                : v);
             if (!text::TryStrToInt(hex, base) || base < 0 || base > 0xFFFF) {
                 return false;
             }
             options.IsaBase = static_cast<std::uint16_t>(base);
             return true;
         }},
        {"--euart",
         [&](const std::string& v) {
             std::int64_t n = 0;
             if (!ParseNumber(v, 1, 4, n)) {
                 return false;
             }
             options.Euart = static_cast<std::int32_t>(n - 1);
             return true;
         }},
        {"--address", number(options.Address, 0, 255)},
        {"--rate",
         [&](const std::string& v) {
             std::uint32_t rate = 0;
             if (!ParseRate(v, rate)) {
                 return false;
             }
             options.Rate = rate;
             return true;
         }},
        {"--rates", [&](const std::string& v) { return ParseRates(v, options.Rates); }},
        {"--addresses",
         [&](const std::string& v) {
             return ParseAddressRange(v, options.FirstAddress, options.LastAddress);
         }},
        {"--parity",
         [&](const std::string& v) {
             options.Parity = ParityFromName(v);
             return options.Parity.has_value();
         }},
        {"--protocol",
         [&](const std::string& v) {
             options.Protocol = ProtocolFromName(v);
             return options.Protocol.has_value();
         }},
        {"--margin",
         [&](const std::string& v) {
             std::int64_t n = 0;
             if (!ParseNumber(v, 0, 60000, n)) {
                 return false;
             }
             options.MarginMs = static_cast<std::uint32_t>(n);
             return true;
         }},
        {"--steps",
         [&](const std::string& v) {
             std::int64_t n = 0;
             if (!ParseNumber(v, 1, 1000000, n)) {
                 return false;
             }
             options.Steps = static_cast<int>(n);
             return true;
         }},
    };

    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--json") {
            options.Json = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
            continue;
        }
        if (arg == "--watch") {
            options.Watch = true;
            continue;
        }
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            std::string value;
            bool haveValue = false;
            if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
                haveValue = true;
            }
            const auto option = valued.find(arg);
            if (option == valued.end()) {
                error = "Neznámá volba " + arg + ".";
                return false;
            }
            if (!haveValue) {
                if (i + 1 >= args.size()) {
                    error = "Volbě " + arg + " chybí hodnota.";
                    return false;
                }
                value = args[++i];
            }
            if (!option->second(value)) {
                error = "Neplatná hodnota volby " + arg + ": \"" + value + "\".";
                return false;
            }
            continue;
        }
        words.push_back(arg);
    }
    if (options.Help) {
        return true;
    }
    if (words.empty()) {
        error = "Chybí příkaz (ostrevan-cli --help vypíše příkazy).";
        return false;
    }
    const bool twoWords = words.size() >= 2 && (words[0] == "config" || words[0] == "outputs" ||
                                                (words[0] == "status" && words[1] == "clear"));
    options.Command = twoWords ? words[0] + " " + words[1] : words[0];
    const std::size_t used = twoWords ? 2 : 1;
    const bool known = std::find(std::begin(kCommands), std::end(kCommands), options.Command) !=
                       std::end(kCommands);
    if (!known) {
        error = "Neznámý příkaz \"" + options.Command + "\".";
        return false;
    }
    const bool needsOperand = options.Command == "config write" || options.Command == "outputs set";
    const std::size_t expected = used + (needsOperand ? 1 : 0);
    if (words.size() != expected) {
        error =
            needsOperand && words.size() < expected
                ? "Příkazu " + options.Command + " chybí " +
                      (options.Command == "config write" ? "soubor profilu." : "výstupní slovo.")
                : "Nadbytečný argument \"" + words[expected < words.size() ? expected : 0] + "\".";
        return false;
    }
    if (needsOperand) {
        options.Operand = words[used];
    }
    return true;
}

} // namespace ostrevan::cli
