// ostrevan-cli ports: the serial devices of this computer and the COM number that opens each,
// read the way the serial libraries beside the tool read it. Opens no device.
#include "cli/PortsCommand.h"
#include "cli/TerminalText.h"
#include "data/IniFileAccess.h"
#include "kxd/SerialPortList.h"
#include "platform/ExecutablePath.h"

#include <string>
#include <vector>

namespace ostrevan::cli {

namespace {

// Any source outside the three cases also falls through to "default".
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

// The text-mode counterpart of SourceJsonName. A mapping file is named by its path, made fit for
// the terminal.
std::string SourceLabel(const kxd::SerialPortEntry& entry) {
    switch (entry.source) {
    case kxd::PortSource::Environment:
        return "proměnná KXD_COM" + std::to_string(entry.com);
    case kxd::PortSource::MappingFile:
        return ForTerminal(entry.mapFile);
    case kxd::PortSource::Default:
        break;
    }
    return "výchozí";
}

// Whether --com reaches the entry's COM number; a mapping file may name any number.
bool Reachable(const kxd::SerialPortEntry& entry) {
    // COM number 0 passes here. Callers handle entries without a COM number before using this
    // result.
    return entry.com <= static_cast<std::uint32_t>(kMostComPort);
}

// The COM column is padded to at least 10 characters, and there is always at least one space.
// "COM3" gets six spaces; a label of 10 or more characters gets just one. The source is shown only
// for entries that have a COM number.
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
    if (!Reachable(entry)) {
        line += ", volbou --com nedosažitelný (--com bere čísla 1-" + std::to_string(kMostComPort) +
                ")";
    }
    return line;
}

// A mapping file as the libraries will find it: there, not there, or there but unreadable.
struct MapFileState {
    std::string path;
    inifile::ReadResult state;
};

// Reads each mapping file in full only to classify it; the bytes are discarded. Folders keep the
// order MapFolders gives.
std::vector<MapFileState> MapFileStates(const std::vector<std::string>& folders) {
    std::vector<MapFileState> files;
    for (const std::string& folder : folders) {
        const std::string path = folder + std::string(kxd::kPortMapFileName);
        std::string bytes;
        files.push_back({path, inifile::ReadRegularFile(path, bytes)});
    }
    return files;
}

// Ok adds nothing, so the line reads "Mapovací soubor <path>." with no state word.
const char* StateText(inifile::ReadResult state) {
    switch (state) {
    case inifile::ReadResult::Ok:
        return "";
    case inifile::ReadResult::Missing:
        return " neexistuje";
    case inifile::ReadResult::Failed:
        break;
    }
    return " nelze přečíst";
}

} // namespace

int RunPorts(const CommandContext& context) {
    // Default-constructed DeviceFolders are used, which per the header are the system's own
    // folders.
    return RunPortsIn(context, kxd::DeviceFolders{});
}

int RunPortsIn(const CommandContext& context, const kxd::DeviceFolders& folders) {
    const std::string folder = platform::ExecutableFolder();
    const std::vector<std::string> mapFolders = kxd::MapFolders(folder);
    const auto entries = kxd::ListSerialPorts(mapFolders, folders);
    // The top-level mapping_file is always the one beside the executable, whether it exists or
    // not. mapping_files lists every folder the libraries search.
    const std::string mapFile = folder + std::string(kxd::kPortMapFileName);
    const std::vector<MapFileState> mapFiles = MapFileStates(mapFolders);
    if (context.Options.Json) {
        Json ports = Json::array();
        for (const kxd::SerialPortEntry& entry : entries) {
            // Set only for entries that have a COM number taken from a mapping file. Entries
            // without a COM number get null for com, source and com_reachable.
            const bool fromFile = entry.com != 0 && entry.source == kxd::PortSource::MappingFile;
            ports.push_back(
                {{"device", entry.device},
                 {"target", entry.target.empty() ? Json(nullptr) : Json(entry.target)},
                 {"com", entry.com == 0 ? Json(nullptr) : Json(entry.com)},
                 {"source", entry.com == 0 ? Json(nullptr) : Json(SourceJsonName(entry.source))},
                 {"mapping_file", fromFile ? Json(entry.mapFile) : Json(nullptr)},
                 {"present", entry.present},
                 {"com_reachable", entry.com == 0 ? Json(nullptr) : Json(Reachable(entry))}});
        }
        Json files = Json::array();
        for (const MapFileState& file : mapFiles) {
            // A file that exists but cannot be read reports exists=true and readable=false.
            files.push_back({{"path", file.path},
                             {"exists", file.state != inifile::ReadResult::Missing},
                             {"readable", file.state == inifile::ReadResult::Ok}});
        }
        PrintJson(context, kExitOk,
                  {{"mapping_file", mapFile}, {"mapping_files", files}, {"ports", ports}});
        return kExitOk;
    }
    for (const kxd::SerialPortEntry& entry : entries) {
        context.Out << EntryLine(entry) << "\n";
    }
    // The count and the mapping-file states go to the error stream, so standard output holds only
    // the port lines.
    context.Err << "Sériových zařízení: " << entries.size() << ".\n";
    // In the order the libraries read them: a line of the first wins.
    for (const MapFileState& file : mapFiles) {
        context.Err << "Mapovací soubor " << ForTerminal(file.path) << StateText(file.state)
                    << ".\n";
    }
    return kExitOk;
}

} // namespace ostrevan::cli
