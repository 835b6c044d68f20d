#include "cli/CommandTable.h"

#include <algorithm>

namespace ostrevan::cli {

const std::vector<CommandSpec>& CommandTable() {
    static const std::vector<CommandSpec> table{
        {"scan", RunScan, {}, {"--rates", "--addresses", "--margin"}},
        {"diagnose", RunDiagnose, {}, {"--rates", "--addresses", "--margin"}},
        {"ports", RunPorts, {}, {}},
        {"identify", RunIdentify, {}, {}},
        {"config read", RunConfigRead, {}, {}},
        {"config write", RunConfigWrite, "soubor profilu", {}},
        {"restart", RunRestart, {}, {}},
        {"outputs set", RunOutputsSet, "výstupní slovo", {}},
        {"outputs running-one", RunRunningOne, {}, {"--steps"}},
        {"status", RunStatus, {}, {"--watch"}},
        {"status clear", RunStatusClear, {}, {}},
    };
    return table;
}

const CommandSpec* FindCommand(std::string_view words) {
    const auto& table = CommandTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const CommandSpec& spec) { return spec.Words == words; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace ostrevan::cli
