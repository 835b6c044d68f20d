/*
 * Parses the text lines that set or clear status register bits and applies them to a module.
 * ParseStatusCommand trims the line and splits off the verb. Except for "clear all", it hands the
 * rest to ParseStatusNames, which splits on commas and looks up each trimmed, upper-cased name in
 * kNamedBits. ApplyStatusCommand then sends the resulting mask to the module's set or clear call.
 * Any malformed part makes the whole parse return nullopt, never a partial mask.
 */
#include "module/StatusCommands.h"

#include "module/Module.h"
#include "text/LineText.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace ostrevan::sim {

namespace {

// Names are stored in upper case and compared after Upper, so lookups ignore case; the lookup
// scans the five entries in order.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> kNamedBits{{
    {"FN", statusbit::kFN},
    {"PRF", statusbit::kPRF},
    {"PWR", statusbit::kPWR},
    {"RST", statusbit::kRST},
    {"ERR24", statusbit::kERR24},
}};

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative
        // values, which is undefined behaviour.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

std::string_view Trimmed(std::string_view text) {
    return text::Trim(text, " \t\r\n");
}

// Example: " prf\t" trims and upper-cases to "PRF" and yields kPRF; "" or "X" yields nullopt.
std::optional<std::uint32_t> BitNamed(std::string_view name) {
    const std::string upper = Upper(Trimmed(name));
    for (const auto& [known, bit] : kNamedBits) {
        if (upper == known) {
            return bit;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> ParseStatusNames(std::string_view names) {
    if (Trimmed(names).empty()) {
        return std::nullopt;
    }
    std::uint32_t bits = 0;
    // Example: "FN, pwr" takes "FN", drops through the comma to " pwr", finds no comma and returns
    // kFN | kPWR. An empty piece, as in "FN,,PWR" or "FN,", fails the whole list, while a repeated
    // name is harmless under the OR.
    while (true) {
        const auto comma = names.find(',');
        const auto bit = BitNamed(names.substr(0, comma));
        if (!bit) {
            return std::nullopt;
        }
        bits |= *bit;
        if (comma == std::string_view::npos) {
            return bits;
        }
        names.remove_prefix(comma + 1);
    }
}

std::optional<StatusCommand> ParseStatusCommand(std::string_view line) {
    line = Trimmed(line);
    // A verb with no argument, such as a bare "clear", has no blank and is refused.
    const auto blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string verb = Upper(line.substr(0, blank));
    const std::string_view rest = Trimmed(line.substr(blank));
    if (verb != "SET" && verb != "CLEAR") {
        return std::nullopt;
    }
    StatusCommand command;
    command.set = verb == "SET";
    // "all" is accepted only after clear; "set all" reaches ParseStatusNames and fails because ALL
    // is not a bit name.
    if (!command.set && Upper(rest) == "ALL") {
        command.bits = ~std::uint32_t{0};
        return command;
    }
    const auto bits = ParseStatusNames(rest);
    if (!bits) {
        return std::nullopt;
    }
    command.bits = *bits;
    return command;
}

void ApplyStatusCommand(Module& module, const StatusCommand& command) {
    if (command.set) {
        module.SetStatusBits(command.bits);
    } else {
        module.ClearStatusBits(command.bits);
    }
}

} // namespace ostrevan::sim
