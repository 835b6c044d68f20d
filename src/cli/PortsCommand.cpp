// ostrevan-cli ports: the serial devices of this computer and the COM number that opens each,
// read the way the serial libraries beside the tool read it. Opens no device.
#include "cli/Command.h"
#include "cli/TerminalText.h"
#include "drivers/SerialPortList.h"
#include "platform/ExecutablePath.h"

#include <string>

namespace ostrevan::cli {

namespace {

const char* SourceJsonName(sim::PortSource source) {
    switch (source) {
    case sim::PortSource::Environment:
        return "environment";
    case sim::PortSource::MappingFile:
        return "mapping_file";
    case sim::PortSource::Default:
        break;
    }
    return "default";
}

std::string SourceLabel(const sim::SerialPortEntry& entry) {
    switch (entry.source) {
    case sim::PortSource::Environment:
        return "proměnná KXD_COM" + std::to_string(entry.com);
    case sim::PortSource::MappingFile:
        return std::string(sim::kPortMapFileName);
    case sim::PortSource::Default:
        break;
    }
    return "výchozí";
}

std::string EntryLine(const sim::SerialPortEntry& entry) {
    std::string line = entry.com == 0 ? "(bez COM)" : "COM" + std::to_string(entry.com);
    line.resize(std::max<std::size_t>(line.size() + 1, 10), ' ');
    line += ForTerminal(entry.device);
    if (!entry.target.empty()) {
        line += " -> " + ForTerminal(entry.target);
    }
    if (entry.com != 0) {
        line += " (" + SourceLabel(entry) + ")";
    }
    if (!entry.present) {
        line += ", zařízení neexistuje";
    }
    return line;
}

} // namespace

int RunPorts(const CommandContext& context) {
    const std::string folder = platform::ExecutableFolder();
    const auto entries = sim::ListSerialPorts(folder);
    const std::string mapFile = folder + std::string(sim::kPortMapFileName);
    if (context.Options.Json) {
        Json ports = Json::array();
        for (const sim::SerialPortEntry& entry : entries) {
            ports.push_back(
                {{"device", entry.device},
                 {"target", entry.target.empty() ? Json(nullptr) : Json(entry.target)},
                 {"com", entry.com == 0 ? Json(nullptr) : Json(entry.com)},
                 {"source", entry.com == 0 ? Json(nullptr) : Json(SourceJsonName(entry.source))},
                 {"present", entry.present}});
        }
        context.Out << JsonText({{"ok", true},
                                 {"exit_code", kExitOk},
                                 {"mapping_file", mapFile},
                                 {"ports", ports}})
                    << "\n";
        return kExitOk;
    }
    for (const sim::SerialPortEntry& entry : entries) {
        context.Out << EntryLine(entry) << "\n";
    }
    context.Err << "Sériových zařízení: " << entries.size() << " (mapovací soubor "
                << ForTerminal(mapFile) << ").\n";
    return kExitOk;
}

} // namespace ostrevan::cli
