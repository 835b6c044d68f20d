// The tool's commands, one row each. Adding a command: a row here (its words, the function
// that runs it, its operand and its own options), the function in a *Commands.cpp file, its
// options in the option table of CliOptions.cpp, and its line in the --help text (Cli.cpp).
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
    // The options that belong to this command alone ("--watch"); the other options are the
    // interface's and --json, which every command takes.
    std::vector<std::string_view> Options;
};

const std::vector<CommandRow>& CommandTable();

// The row of the command with these words, or nullptr.
const CommandRow* FindCommand(std::string_view words);

} // namespace ostrevan::cli
