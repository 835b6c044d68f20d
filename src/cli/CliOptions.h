// The terminal tool's command line: the command and its arguments, the interface overrides
// of the settings file, and the options of each command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrevan::cli {

struct CliOptions {
    // The command words ("scan", "config read", "outputs set", ...) and their operand.
    std::string Command;
    std::string Operand; // config write FILE, outputs set WORD

    bool Json = false;
    bool Help = false;
    std::optional<std::string> Settings; // another settings file than the one beside the program
    bool Trace = false;                  // every exchange on the standard error
    std::optional<std::string> Device;   // the serial device of the COM port for this run

    // Overrides of the settings file's interface.
    std::optional<std::uint8_t> InterfaceType;
    std::optional<std::string> Ip;
    std::optional<std::uint32_t> UdpPort;
    std::optional<std::uint32_t> UdpTimeout;
    std::optional<std::uint16_t> ComPort;
    std::optional<std::uint16_t> IsaBase;
    std::optional<std::int32_t> Euart; // 0..3
    std::optional<std::uint8_t> Address;
    std::optional<std::uint32_t> Rate;
    std::optional<std::uint8_t> Parity;   // list position: 0 even, 1 odd, 2 none
    std::optional<std::uint8_t> Protocol; // 0 Torlink-2, 1 Modbus RTU

    // scan
    std::vector<std::uint32_t> Rates;
    int FirstAddress = 0;
    int LastAddress = 255;
    std::uint32_t MarginMs = 20;
    // outputs running-one
    int Steps = 32;
    // status
    bool Watch = false;
    // config write: a profile that would leave the module unreachable is written all the same
    bool Force = false;
};

// Parses the arguments after the program name against the command table (CommandTable.h):
// false with a message (Czech) in error. Options may stand before or after the command's
// words; each may be given once; an option of one command is refused with another.
bool ParseOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The long name of every option the tool takes ("--json"), in the order of its table.
std::vector<std::string> OptionNames();

// An interface by name ("com", "lan", "KX-330", "Modbus COMx", ...) or number 0..6.
std::optional<std::uint8_t> InterfaceFromName(const std::string& name);
// The interface's name for people, as the connection dialog lists it.
const char* InterfaceLabel(std::uint8_t type);
// A parity by name ("sudá", "suda", "even", ...): its list position.
std::optional<std::uint8_t> ParityFromName(const std::string& name);
const char* ParityLabel(std::uint8_t position);    // "sudá", "lichá", "žádná"
const char* ParityJsonName(std::uint8_t position); // "even", "odd", "none"
std::optional<std::uint8_t> ProtocolFromName(const std::string& name);
const char* ProtocolLabel(std::uint8_t protocol);    // "Torlink-2", "Modbus RTU"
const char* ProtocolJsonName(std::uint8_t protocol); // "torlink2", "modbus"

// Dotted IPv4 text: four decimal numbers 0-255, 1-3 digits each ("127.0.0.1").
bool IsIpv4Address(const std::string& text);

// A 32-bit word: "0x" or "$" and up to eight hexadecimal digits, or decimal digits.
bool ParseWord(const std::string& text, std::uint32_t& word);

} // namespace ostrevan::cli
