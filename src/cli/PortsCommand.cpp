// ostrevan-cli ports: the serial devices of this computer and the COM number that opens each,
// read the way the serial libraries beside the tool read it. Opens no device.
#include "cli/PortsCommand.h"
#include "cli/TerminalText.h"
#include "kxd/SerialPortList.h"
#include "platform/ExecutablePath.h"

#include <string>

namespace ostrevan::cli {

namespace {

const char* SourceJsonName(kxd::PortSource source) {
    switch (source) {
    case kxd::PortSource::Environment:
        return "environment";
    case kxd::PortSource::MappingFile:
        return "mapping_file";
    case kxd::PortSource::Default:
        break;
    }
    return "default";
}

std::string SourceLabel(const kxd::SerialPortEntry& entry) {
    switch (entry.source) {
    case kxd::PortSource::Environment:
        return "proměnná KXD_COM" + std::to_string(entry.com);
    case kxd::PortSource::MappingFile:
        return std::string(kxd::kPortMapFileName);
    case kxd::PortSource::Default:
        break;
    }
    return "výchozí";
}

std::string EntryLine(const kxd::SerialPortEntry& entry) {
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
    return RunPortsIn(context, kxd::DeviceFolders{});
}

int RunPortsIn(const CommandContext& context, const kxd::DeviceFolders& folders) {
    const std::string folder = platform::ExecutableFolder();
    const auto entries = kxd::ListSerialPorts(folder, folders);
    const std::string mapFile = folder + std::string(kxd::kPortMapFileName);
    if (context.Options.Json) {
        Json ports = Json::array();
        for (const kxd::SerialPortEntry& entry : entries) {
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
    for (const kxd::SerialPortEntry& entry : entries) {
        context.Out << EntryLine(entry) << "\n";
    }
    context.Err << "Sériových zařízení: " << entries.size() << " (mapovací soubor "
                << ForTerminal(mapFile) << ").\n";
    return kExitOk;
}

} // namespace ostrevan::cli
