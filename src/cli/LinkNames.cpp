/*
 * Turns user-typed interface, parity and protocol names into codes. The input is folded to lower
 * case, then a small alias table is scanned for an exact match. Each code has several aliases,
 * such as Czech with and without diacritics, English, product names, and digits for interfaces.
 * Names lists every alias in table order for messages. InterfaceLabel maps an interface code back
 * to its display label.
 */
#include "cli/LinkNames.h"

#include "text/Cp1250.h"

#include <array>

namespace ostrevan::cli {

namespace {

// Name must already be lower case, because only the input is folded; an entry with capitals could
// never match.
struct NamedCode {
    const char* Name; // lower case
    std::uint8_t Code;
};

// There are seven codes 0..6 with three aliases each. For example, "KX-330" folds to "kx-330" and
// gives 4. Digits are compared as strings, so "04" or " 4" do not match.
constexpr std::array<NamedCode, 21> kInterfaceNames{{
    {"com", 0},  {"comx", 0},    {"0", 0}, {"isa", 1},        {"kx-204", 1},      {"1", 1},
    {"pci", 2},  {"kx-310", 2},  {"2", 2}, {"usb", 3},        {"kx-320", 3},      {"3", 3},
    {"lan", 4},  {"kx-330", 4},  {"4", 4}, {"modbus-com", 5}, {"modbus comx", 5}, {"5", 5},
    {"quad", 6}, {"kx-340q", 6}, {"6", 6},
}};

// What the settings of an interface are called in a message.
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

// Unlike interfaces, protocols have no numeric aliases, so "0" or "1" give nullopt.
constexpr std::array<NamedCode, 6> kProtocolNames{{{"torlink-2", 0},
                                                   {"torlink2", 0},
                                                   {"modbus rtu", 1},
                                                   {"modbus-rtu", 1},
                                                   {"modbus", 1},
                                                   {"rtu", 1}}};

// The whole string is compared after folding, with no trimming, so "modbus  rtu" with two spaces
// fails. No name repeats within a table, so the first match is the only one.
template <std::size_t N>
std::optional<std::uint8_t> Lookup(const std::array<NamedCode, N>& table, const std::string& name) {
    const std::string key = FoldedName(name);
    for (const NamedCode& entry : table) {
        if (key == entry.Name) {
            return entry.Code;
        }
    }
    return std::nullopt;
}

// The order follows the table, so the interface list includes the digits "0".."6" among the words.
template <std::size_t N> std::vector<std::string> Names(const std::array<NamedCode, N>& table) {
    std::vector<std::string> names;
    for (const NamedCode& entry : table) {
        names.emplace_back(entry.Name);
    }
    return names;
}

} // namespace

// The index is the same interface code that kInterfaceNames yields: 4 gives "LAN konvertor
// KX-330", and 7 or more gives "?".
const char* InterfaceLabel(std::uint8_t type) {
    return type < kInterfaceLabels.size() ? kInterfaceLabels[type] : "?";
}

// Lookup applies this fold to the input only, so the tables' lower-case entries must be in the
// form this returns.
std::string FoldedName(const std::string& name) {
    return text::LowerUtf8(name);
}

std::optional<std::uint8_t> InterfaceFromName(const std::string& name) {
    return Lookup(kInterfaceNames, name);
}

std::optional<std::uint8_t> ParityFromName(const std::string& name) {
    return Lookup(kParityNames, name);
}

std::optional<std::uint8_t> ProtocolFromName(const std::string& name) {
    return Lookup(kProtocolNames, name);
}

std::vector<std::string> InterfaceNames() {
    return Names(kInterfaceNames);
}

std::vector<std::string> ParityNames() {
    return Names(kParityNames);
}

std::vector<std::string> ProtocolNames() {
    return Names(kProtocolNames);
}

} // namespace ostrevan::cli
