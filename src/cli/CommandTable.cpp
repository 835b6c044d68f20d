/*
 * Holds the table of commands, which is built once, and finds a command by its words. FindCommand
 * does a linear search for a row whose words match exactly, so "config" alone matches no row and
 * yields nullptr.
 */
#include "cli/CommandTable.h"

#include <algorithm>

namespace ostrevan::cli {

const std::vector<CommandRow>& CommandTable() {
    // The function-local static is built on the first call and lives until exit. This keeps the
    // row pointers from FindCommand valid.
    static const std::vector<CommandRow> table{
        {"scan", RunScan, {}, {"--rates", "--addresses", "--margin"}},
        {"diagnose", RunDiagnose, {}, {"--rates", "--addresses", "--margin"}},
        {"ports", RunPorts, {}, {}},
        {"identify", RunIdentify, {}, {}},
        {"config read", RunConfigRead, {}, {}},
        {"config write", RunConfigWrite, "soubor profilu", {"--force"}},
        {"restart", RunRestart, {}, {}},
        {"outputs set", RunOutputsSet, "výstupní slovo", {}},
        {"outputs running-one", RunRunningOne, {}, {"--steps"}},
        {"status", RunStatus, {}, {"--watch"}},
        {"status clear", RunStatusClear, {}, {}},
    };
    return table;
}

const CommandRow* FindCommand(std::string_view words) {
    const auto& table = CommandTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const CommandRow& row) { return row.Words == words; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace ostrevan::cli
