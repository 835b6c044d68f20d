/*
 * Turns the command-line arguments into EmulatorOptions. ParseEmulatorOptions walks the arguments,
 * tries each name as a bare flag through ApplyFlag, and otherwise looks it up in a table of
 * setters keyed by option name. A setter parses its value text, writes the field and reports
 * whether the value was acceptable. A value comes either joined as --name=value or as the next
 * argument, and the first unknown name, missing value or rejected value stops parsing with an
 * error text. EmulatorUsage supplies the matching help text.
 */
#include "emulator/EmulatorOptions.h"

#include "module/Module.h"
#include "module/StatusCommands.h"
#include "transaction/LinkSettings.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace ostrevan::sim::emulator {
namespace {

// Decimal or 0x-prefixed hexadecimal, the whole text, within [0, max].
std::optional<std::uint64_t> ParseUnsigned(const std::string& text, std::uint64_t max) {
    // strtoull would skip leading whitespace and would accept "-1" by wrapping it to the largest
    // value, so a sign or a space at the start is refused here.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        return std::nullopt;
    }
    // strtoull sets errno only on failure, so errno is cleared first so that an ERANGE seen
    // afterwards comes from this call alone.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x1F" gives 31 and "17" gives 17, while a leading
    // zero selects octal, so "017" gives 15.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // The whole text must be consumed, so "12abc" fails at *end. The range check then applies, so
    // "256" with max 0xFF fails.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value > max) {
        return std::nullopt;
    }
    return value;
}

// Used for bus addresses and item numbers, 0..255.
std::optional<std::uint8_t> ParseByte(const std::string& text) {
    const auto value = ParseUnsigned(text, 0xFF);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*value);
}

std::optional<double> ParseShare(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The negated comparison also rejects NaN, because every comparison with NaN is false. So
    // "nan" fails, as does "1.5", while "0.25" passes.
    if (*end != '\0' || !(value >= 0.0 && value <= 1.0)) {
        return std::nullopt;
    }
    return value;
}

using Setter = std::function<bool(EmulatorOptions&, const std::string&)>;

// The table is built once, on the first call, as a function-local static. A setter may write a
// default into the field even when it rejects the value; the caller then returns an error anyway.
const std::map<std::string, Setter>& ValueOptions() {
    static const std::map<std::string, Setter> kOptions{
        {"--type",
         [](EmulatorOptions& o, const std::string& v) {
             // Either the short number or the full type name is accepted, and anything else is
             // rejected.
             if (v == "815" || v == "QV-815A") {
                 o.module.type817 = false;
             } else if (v == "817" || v == "QV-817A") {
                 o.module.type817 = true;
             } else {
                 return false;
             }
             return true;
         }},
        {"--firmware",
         [](EmulatorOptions& o, const std::string& v) {
             // Only the length is checked, so any four characters such as "3.00" are taken.
             if (v.size() != 4) {
                 return false;
             }
             o.module.firmware = v;
             return true;
         }},
        {"--address",
         [](EmulatorOptions& o, const std::string& v) {
             o.module.address = ParseByte(v);
             return o.module.address.has_value();
         }},
        {"--rate",
         [](EmulatorOptions& o, const std::string& v) {
             // Any number is parsed first, then it must be a rate some code stands for. "9601"
             // parses but has no code, so rateCode becomes empty and the value is refused.
             const auto baud = ParseUnsigned(v, 0xFFFFFFFF);
             o.module.rateCode =
                 baud ? RateCodeFromBaud(static_cast<std::uint32_t>(*baud)) : std::nullopt;
             return o.module.rateCode.has_value();
         }},
        {"--protocol",
         [](EmulatorOptions& o, const std::string& v) {
             // Both the protocol's name and its numeric code, "0" or "1", are accepted.
             if (v == ProtocolName(kTorlink2Protocol) || v == "0") {
                 o.module.protocol = kTorlink2Protocol;
             } else if (v == ProtocolName(kModbusRtuProtocol) || v == "1") {
                 o.module.protocol = kModbusRtuProtocol;
             } else {
                 return false;
             }
             return true;
         }},
        {"--parity",
         [](EmulatorOptions& o, const std::string& v) {
             // The value is matched exactly against the name of each parity code from 0 up to
             // kParityCount - 1.
             for (int code = 0; code < kParityCount; ++code) {
                 if (v == ParityName(code)) {
                     o.module.parity = static_cast<std::uint8_t>(code);
                     return true;
                 }
             }
             return false;
         }},
        {"--status",
         [](EmulatorOptions& o, const std::string& v) {
             // On a bad list statusBits is left at 0 and the option is refused.
             const auto bits = ParseStatusNames(v);
             o.module.statusBits = bits.value_or(0);
             return bits.has_value();
         }},
        {"--name",
         [](EmulatorOptions& o, const std::string& v) {
             o.module.name = v;
             return !v.empty();
         }},
        {"--state-dir",
         [](EmulatorOptions& o, const std::string& v) {
             o.module.stateDir = v;
             return !v.empty();
         }},
        {"--udp-port",
         [](EmulatorOptions& o, const std::string& v) {
             // Zero is accepted here, and the help text gives it as "any free port".
             const auto port = ParseUnsigned(v, 0xFFFF);
             o.udpPort = static_cast<std::uint16_t>(port.value_or(0));
             return port.has_value();
         }},
        {"--pty-link",
         [](EmulatorOptions& o, const std::string& v) {
             o.ptyLink = v;
             return !v.empty();
         }},
        {"--drop-share",
         [](EmulatorOptions& o, const std::string& v) {
             const auto share = ParseShare(v);
             o.faults.dropShare = share.value_or(0.0);
             return share.has_value();
         }},
        {"--drop-every",
         [](EmulatorOptions& o, const std::string& v) {
             const auto every = ParseUnsigned(v, 0xFFFFFFFF);
             o.faults.dropEvery = static_cast<std::uint32_t>(every.value_or(0));
             return every.has_value();
         }},
        {"--garble-every",
         [](EmulatorOptions& o, const std::string& v) {
             const auto every = ParseUnsigned(v, 0xFFFFFFFF);
             o.faults.garbleEvery = static_cast<std::uint32_t>(every.value_or(0));
             return every.has_value();
         }},
        {"--modbus-exception",
         [](EmulatorOptions& o, const std::string& v) {
             // Zero is refused because the emulator treats a zero modbusException as the fault
             // being off.
             const auto exception = ParseUnsigned(v, 0xFF);
             o.faults.modbusException = static_cast<std::uint8_t>(exception.value_or(0));
             return exception.has_value() && *exception != 0;
         }},
        {"--delay-ms",
         [](EmulatorOptions& o, const std::string& v) {
             // The delay is capped at 60000 ms, one minute.
             const auto delay = ParseUnsigned(v, 60'000);
             o.faults.delayMs = static_cast<std::uint32_t>(delay.value_or(0));
             return delay.has_value();
         }},
        {"--hang-up-after",
         [](EmulatorOptions& o, const std::string& v) {
             // Zero is refused, because the emulator only hangs up when hangUpAfter is non-zero.
             const auto count = ParseUnsigned(v, 0xFFFFFFFF);
             o.faults.hangUpAfter = static_cast<std::uint32_t>(count.value_or(0));
             return count.has_value() && *count != 0;
         }},
        {"--fail",
         [](EmulatorOptions& o, const std::string& v) {
             // Rules are appended, so repeated --fail options add up. A text that parses to an
             // empty list is refused, although nothing was added in that case.
             const auto rules = ParseFaultRules(v);
             if (rules) {
                 o.faults.refusals.insert(o.faults.refusals.end(), rules->begin(), rules->end());
             }
             return rules.has_value() && !rules->empty();
         }},
        {"--corrupt-item",
         [](EmulatorOptions& o, const std::string& v) {
             // corruptItems is a set, so naming the same item twice has the effect of naming it
             // once.
             const auto item = ParseByte(v);
             if (item) {
                 o.faults.corruptItems.insert(*item);
             }
             return item.has_value();
         }},
        {"--seed",
         [](EmulatorOptions& o, const std::string& v) {
             // The full 64-bit range is allowed, and the seed falls back to 1 when the text is
             // bad.
             const auto seed = ParseUnsigned(v, ~std::uint64_t{0});
             o.faults.seed = seed.value_or(1);
             return seed.has_value();
         }},
    };
    return kOptions;
}

// These options take no value. Returning false hands the name on to the table of value options.
bool ApplyFlag(EmulatorOptions& options, const std::string& name) {
    if (name == "--plain") {
        options.plain = true;
    } else if (name == "--quiet") {
        options.quiet = true;
    } else if (name == "--no-udp") {
        options.udp = false;
    } else if (name == "--strict") {
        options.faults.strictSilence = true;
    } else if (name == "--help" || name == "-h") {
        options.help = true;
    } else {
        return false;
    }
    return true;
}

} // namespace

// Searches the codes from 0 to kMaxBaudCode in order and returns the first whose rate equals baud,
// or nothing when none does.
std::optional<std::uint8_t> RateCodeFromBaud(std::uint32_t baud) {
    for (std::uint8_t code = 0; code <= kMaxBaudCode; ++code) {
        if (BaudFromCode(code) == baud) {
            return code;
        }
    }
    return std::nullopt;
}

ParseResult ParseEmulatorOptions(const std::vector<std::string>& args) {
    ParseResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only names that start with "--" are split at the first '=': "--rate=9600" becomes name
        // "--rate" and value "9600". "--name=" gives an empty value, which that setter then
        // refuses.
        if (const auto equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // A flag written with a value, such as "--plain=1", skips ApplyFlag. Since it is not in
        // the value table, it is reported as an unknown option.
        if (!value && ApplyFlag(result.options, name)) {
            continue;
        }
        const auto setter = ValueOptions().find(name);
        if (setter == ValueOptions().end()) {
            result.error = "unknown option " + name;
            return result;
        }
        // The next argument is taken as the value even when it looks like an option, so "--name
        // --plain" sets the name to "--plain".
        if (!value) {
            if (i + 1 >= args.size()) {
                result.error = "missing value for " + name;
                return result;
            }
            value = args[++i];
        }
        // The error quotes the value as given, whether it was joined with '=' or taken from the
        // next argument.
        if (!setter->second(result.options, *value)) {
            result.error = "bad value for " + name + ": " + *value;
            return result;
        }
    }
    return result;
}

// The text lists each option that ValueOptions and ApplyFlag accept, together with the
// standard-input commands the running emulator reads.
std::string EmulatorUsage() {
    return "usage: ostrevan-emulator [options]\n"
           "module (unset = the module's stored setting, else the default):\n"
           "  --type 815|817            QV-815A (default) or QV-817A\n"
           "  --firmware X.YY           four characters, default 3.00\n"
           "  --address N               bus address 0..255\n"
           "  --rate BAUD               600, 1200, ... 115200\n"
           "  --protocol torlink2|modbus\n"
           "  --parity even|odd|none\n"
           "  --status FN,PRF,ERR24     status register bits set at power-up besides PWR\n"
           "  --state-dir DIR           where the module keeps its configuration\n"
           "  --name NAME               its file there, default \"emulator\"\n"
           "transports:\n"
           "  --udp-port N              UDP port on 127.0.0.1, 0 = any free one (default)\n"
           "  --no-udp                  serve the pty only\n"
           "  --pty-link PATH           symlink to the pty, removed at the end\n"
           "faults:\n"
           "  --drop-share X            drop this share (0..1) of the replies at random\n"
           "  --drop-every N            drop every N-th reply\n"
           "  --garble-every N          every N-th reply goes out as bytes that form no\n"
           "                            frame (a line at another parity); 1 = every reply\n"
           "  --modbus-exception CODE   answer every Modbus request it would execute with\n"
           "                            this exception code instead (a module that refuses)\n"
           "  --delay-ms N              hold back every reply N ms\n"
           "  --strict                  ignore a request on the pty that starts sooner than\n"
           "                            3.5 characters (1.75 ms above 19200 Bd) after the\n"
           "                            module's last reply there, as a strict module does\n"
           "  --hang-up-after N         close the pty when the N-th request has been heard on\n"
           "                            it, before answering it (an adapter pulled out)\n"
           "  --fail CMD[:KEY][@N[+]]=STATUS\n"
           "                            answer a command (0x66, 102) with a non-zero status\n"
           "                            instead of executing it; KEY: the item of 0x66/0x67,\n"
           "                            the Param of the others; @N only the N-th matching\n"
           "                            request, @N+ that one and every later one\n"
           "                            (--fail 0x66:60@2=21); repeatable, or comma-separated\n"
           "  --corrupt-item N          read-back of item N comes back altered\n"
           "  --seed N                  random seed for --drop-share\n"
           "standard input (a terminal in the foreground, or a pipe), one line each:\n"
           "  set FN | set FN,ERR24 | clear PRF | clear all\n"
           "                            set or clear status register bits (FN, PRF, PWR, RST,\n"
           "                            ERR24) while the emulator runs\n"
           "display:\n"
           "  --plain                   plain lines even on a terminal\n"
           "  --quiet                   plain lines of start and end only (benchmarks)\n";
}

} // namespace ostrevan::sim::emulator
