#include "cli/CommandTable.h"

#include <algorithm>

namespace ostrevan::cli {

const std::vector<CommandRow>& CommandTable() {
    static const std::vector<CommandRow> table{
        {"scan", RunScan, {}, AddSearchOptions},
        {"diagnose", RunDiagnose, {}, AddSearchOptions},
        {"ports", RunPorts, {}, nullptr},
        {"identify", RunIdentify, {}, nullptr},
        {"config read", RunConfigRead, {}, nullptr},
        {"config write", RunConfigWrite, "soubor profilu", AddForceOption},
        {"restart", RunRestart, {}, nullptr},
        {"outputs set", RunOutputsSet, "výstupní slovo", nullptr},
        {"outputs running-one", RunRunningOne, {}, AddStepsOption},
        {"status", RunStatus, {}, AddWatchOption},
        {"status clear", RunStatusClear, {}, nullptr},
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
