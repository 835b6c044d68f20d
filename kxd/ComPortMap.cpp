/*
 * Resolves a COM port number to the device path to open. ComPortDevice tries EnvironmentComDevice
 * first, then ReadPortMaps over the folders MapFolders gives, which runs ParsePortMap on each
 * file, and DefaultComDevice last. The mapping files are read again on every call, so an edited
 * file takes effect at the next connection. At each stage the first entry found for a port wins,
 * both within one file and across the files in folder order.
 */
#include "kxd/ComPortMap.h"

#include "data/IniFileAccess.h"
#include "platform/UserFolder.h"
#include "text/LineText.h"

#include <algorithm>
#include <cstdlib>

namespace ostrevan::kxd {

namespace {

// The n of "COMn" in any case; nullopt for any other name or a number out of range.
std::optional<std::uint32_t> ComNumber(std::string_view name) {
    // Three letters plus one to five digits; five digits top out at 99999, so the number built
    // below cannot overflow 32 bits.
    if (name.size() < 4 || name.size() > 8) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // Clearing bit 0x20 folds a lowercase letter onto its capital, so "com3" and "Com3" match
        // as "COM3" does.
        if ((name[i] & ~0x20) != "COM"[i]) {
            return std::nullopt;
        }
    }
    std::uint32_t number = 0;
    for (const char c : name.substr(3)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // COM0 and numbers above 65535 are refused: "COM70000" gives nullopt, "COM12" gives 12.
    if (number == 0 || number > 0xFFFF) {
        return std::nullopt;
    }
    return number;
}

} // namespace

PortMap ParsePortMap(std::string_view text) {
    text = text::AfterUtf8Mark(text).value_or(text); // an editor on Windows may start with it
    PortMap map;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline takes the rest of the text and ends the loop; a CRLF line
        // keeps its \r until it is cut just below.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::size_t equals = line.find('=');
        // Blank, comment and section lines have no '=' and are skipped here; a line such as ";
        // COM1=x" has one but fails ComNumber, since its name does not start with COM.
        if (equals == std::string_view::npos) {
            continue;
        }
        const auto port = ComNumber(text::Trim(line.substr(0, equals)));
        // Example: the line  com2 = "/dev/ttyUSB0"  gives port 2 and the device /dev/ttyUSB0.
        const std::string_view device = text::Unquoted(text::Trim(line.substr(equals + 1)));
        if (port && !device.empty()) {
            map.emplace(*port, std::string(device)); // the first line for a port stays
        }
    }
    return map;
}

std::vector<std::string> MapFolders(const std::string& besideFolder) {
    std::vector<std::string> folders;
    for (std::string folder : {platform::UserSettingsFolder(), besideFolder}) {
        // An empty name (a folder the system cannot name) is dropped, and a beside folder equal to
        // the user's folder is read only once.
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

MappedPorts ReadPortMaps(const std::vector<std::string>& folders) {
    MappedPorts ports;
    for (const std::string& folder : folders) {
        const std::string file = folder + std::string(kPortMapFileName);
        std::string bytes;
        if (folder.empty() || inifile::ReadRegularFile(file, bytes) != inifile::ReadResult::Ok) {
            continue;
        }
        for (auto& [port, device] : ParsePortMap(bytes)) {
            ports.emplace(port, MappedDevice{std::move(device), file}); // an earlier file's stays
        }
    }
    return ports;
}

std::optional<std::string> EnvironmentComDevice(std::uint32_t port) {
    const std::string variable = "KXD_COM" + std::to_string(port);
    const char* device = std::getenv(variable.c_str());
    if (device == nullptr || device[0] == '\0') {
        return std::nullopt;
    }
    return std::string(device);
}

ComDevice ComPortDevice(std::uint32_t port, const std::vector<std::string>& mapFolders) {
    if (auto device = EnvironmentComDevice(port)) {
        return {std::move(*device), PortSource::Environment, {}};
    }
    auto ports = ReadPortMaps(mapFolders);
    if (const auto found = ports.find(port); found != ports.end()) {
        return {std::move(found->second.path), PortSource::MappingFile,
                std::move(found->second.mapFile)};
    }
    return {DefaultComDevice(port), PortSource::Default, {}};
}

std::string DefaultComDevice(std::uint32_t port) {
#ifdef _WIN32
    // The device namespace reaches ports above COM9 too.
    return "\\\\.\\COM" + std::to_string(port);
#else
    // Port 1 gives /dev/ttyS0, which is why port must be at least 1.
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

} // namespace ostrevan::kxd
