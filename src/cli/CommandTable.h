// The tool's commands, one row each. Adding a command: a row here (its words, the function
// that runs it, its operand and the function that adds its own options), the function in a
// *Commands.cpp file, and its line in the --help text (Cli.cpp).
#pragma once

#include "cli/Command.h"

#include <string_view>
#include <vector>

namespace ostrevan::cli {

struct CommandRow {
    std::string_view Words; // "config write": a command, or a command and its subcommand
    int (*Run)(const CommandContext& context);
    // The operand's name in the message when it is missing ("soubor profilu"); empty for a
    // command without one.
    std::string_view Operand;
    // Adds the options that belong to this command alone ("--watch") to its subcommand;
    // nullptr for a command that takes only the interface's options and --json.
    void (*AddOptions)(CLI::App& command, CliOptions& options);
};

const std::vector<CommandRow>& CommandTable();

// The row of the command with these words, or nullptr.
const CommandRow* FindCommand(std::string_view words);

} // namespace ostrevan::cli
