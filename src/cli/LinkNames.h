// The names an interface, a parity and a protocol go by on the command line and in a profile:
// the labels the program shows and their plain forms ("sudá", "suda", "even"). A name matches
// in any letter case, Czech letters included ("SUDÁ", "Žádná").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrevan::cli {

// An interface by name ("com", "lan", "KX-330", "Modbus COMx", ...) or number 0..6.
std::optional<std::uint8_t> InterfaceFromName(const std::string& name);
// A parity by name: its position in the parity list (0 even, 1 odd, 2 none).
std::optional<std::uint8_t> ParityFromName(const std::string& name);
// A protocol by name: 0 Torlink-2, 1 Modbus RTU.
std::optional<std::uint8_t> ProtocolFromName(const std::string& name);

// An interface's label in messages ("LAN konvertor KX-330"); "?" for an unknown one.
const char* InterfaceLabel(std::uint8_t type);

// Every name each of them knows, in lower case.
std::vector<std::string> InterfaceNames();
std::vector<std::string> ParityNames();
std::vector<std::string> ProtocolNames();

// The form names are compared in.
std::string FoldedName(const std::string& name);

} // namespace ostrevan::cli
