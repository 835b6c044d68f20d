// Status register bits set and cleared from outside while the module runs: the emulator's
// standard input and a card module's status file take the same lines.
//
//   set NAME[,NAME...]      set those bits
//   clear NAME[,NAME...]    clear them
//   clear all               clear the whole register
// NAME is FN, PRF, PWR, RST or ERR24, in any case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrevan::sim {

class Module;

struct StatusCommand {
    bool set = true;
    std::uint32_t bits = 0;

    bool operator==(const StatusCommand&) const = default;
};

// A comma-separated list of bit names; empty for an unknown name or an empty list.
std::optional<std::uint32_t> ParseStatusNames(std::string_view names);
// One line as above (surrounding blanks allowed); empty for anything else.
std::optional<StatusCommand> ParseStatusCommand(std::string_view line);

void ApplyStatusCommand(Module& module, const StatusCommand& command);

} // namespace ostrevan::sim
