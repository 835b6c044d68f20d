/*
 * Lists the serial devices with the COM number that opens each. NamedPorts merges the COM numbers
 * named by environment variables and by mapping files, and FoundDevices scans the device folder
 * for ttyS, ttyUSB and ttyACM names and the serial/by-id links. ListSerialPorts gives each found
 * device the first naming whose resolved path matches its own and marks that naming taken. A plain
 * ttyS<k> that nothing names gets a default number instead. Every naming left untaken is then
 * appended, with present telling whether its device exists.
 */
#include "kxd/SerialPortList.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace ostrevan::kxd {

namespace fs = std::filesystem;

namespace {

// One COM number and the device it names; taken is set once a found device has claimed it, so the
// second loop of ListSerialPorts skips it.
struct Naming {
    std::uint32_t com;
    ComDevice device;
    bool taken = false;
};

// Every COM number a variable or the mapping file names, the variable winning.
std::vector<Naming> NamedPorts(const std::vector<std::string>& mapFolders) {
    MappedPorts named = ReadPortMaps(mapFolders);
    std::vector<Naming> namings;
    for (std::uint32_t port = 1; port <= kMostListedComPort; ++port) {
        if (auto device = EnvironmentComDevice(port)) {
            namings.push_back({port, {std::move(*device), PortSource::Environment, {}}});
            // Erasing the mapped entry for a number the environment names leaves one naming per
            // COM number, the environment's.
            named.erase(port);
        }
    }
    for (auto& [port, device] : named) {
        namings.push_back(
            {port, {std::move(device.path), PortSource::MappingFile, std::move(device.mapFile)}});
    }
    // Sorted by COM number so that the std::find over namedReal in ListSerialPorts meets the
    // lowest number naming a device first.
    std::sort(namings.begin(), namings.end(),
              [](const Naming& a, const Naming& b) { return a.com < b.com; });
    return namings;
}

// The path with every link followed; the path itself when it does not exist.
std::string Resolved(const std::string& path) {
    std::error_code error;
    const fs::path real = fs::canonical(fs::u8path(path), error);
    if (error) {
        return path;
    }
    // Copied character by character so the result is a std::string whether u8string yields char or
    // char8_t.
    const auto utf8 = real.u8string();
    return std::string(utf8.begin(), utf8.end());
}

bool Exists(const std::string& path) {
    std::error_code error;
    // The error_code overload gives false instead of throwing when the path cannot be checked.
    return fs::exists(fs::u8path(path), error);
}

// The number after prefix in name ("ttyUSB12" -> 12); -1 when name is not prefix + digits.
long NumberAfter(std::string_view name, std::string_view prefix) {
    // Rejects a name equal to the prefix, so "ttyS" alone is not read as number 0.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    long number = 0;
    for (const char c : name.substr(prefix.size())) {
        // The bound checked before each digit keeps number below about ten million, far inside
        // long; "ttyS1x" fails at 'x'.
        if (c < '0' || c > '9' || number > 1'000'000) {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

// A ttyS name with a port behind it: its "type" is not 0. Kept when the kernel cannot say.
bool HasPort(const DeviceFolders& folders, const std::string& name) {
    std::ifstream type(folders.ttyClass + "/" + name + "/type");
    int value = -1;
    return !(type >> value) || value != 0;
}

std::vector<std::string> FoundDevices(const DeviceFolders& folders) {
    std::vector<std::string> found;
    std::error_code error;
    // Each prefix scans the folder anew; "ttyUSB0" never counts as a ttyS name, since NumberAfter
    // meets the non-digit 'U'.
    for (const std::string_view prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        std::vector<std::pair<long, std::string>> numbered;
        // With the error_code a missing folder yields an empty range instead of throwing.
        for (const auto& entry : fs::directory_iterator(fs::u8path(folders.dev), error)) {
            const std::string name = entry.path().filename().string();
            const long number = NumberAfter(name, prefix);
            if (number >= 0 && (prefix != "ttyS" || HasPort(folders, name))) {
                numbered.emplace_back(number, name);
            }
        }
        // Pairs sort by number first, so ttyS2 comes before ttyS10, which a sort by name would
        // reverse.
        std::sort(numbered.begin(), numbered.end());
        for (const auto& [number, name] : numbered) {
            found.push_back(folders.dev + "/" + name);
        }
    }
    std::vector<std::string> links;
    for (const auto& entry :
         fs::directory_iterator(fs::u8path(folders.dev + "/serial/by-id"), error)) {
        links.push_back(folders.dev + "/serial/by-id/" + entry.path().filename().string());
    }
    std::sort(links.begin(), links.end());
    found.insert(found.end(), links.begin(), links.end());
    return found;
}

} // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::vector<std::string>& mapFolders,
                                             const DeviceFolders& folders) {
    std::vector<Naming> namings = NamedPorts(mapFolders);
    std::vector<std::string> namedReal;
    for (const auto& naming : namings) {
        // namedReal[i] is the resolved path of namings[i]; the two vectors stay index-aligned for
        // the lookup below.
        namedReal.push_back(Resolved(naming.device.path));
    }
    const auto isNamed = [&](std::uint32_t com) {
        return std::any_of(namings.begin(), namings.end(),
                           [com](const Naming& naming) { return naming.com == com; });
    };

    std::vector<SerialPortEntry> entries;
    for (const auto& device : FoundDevices(folders)) {
        SerialPortEntry entry;
        entry.device = device;
        const std::string real = Resolved(device);
        // A target is set only when the path resolves elsewhere, as a by-id link leading to
        // /dev/ttyUSB0 does.
        if (real != device) {
            entry.target = real;
        }
        // The lowest COM number that names it, also where a link and its device are both
        // found; other numbers naming the same device get entries of their own below.
        const auto first = std::find(namedReal.begin(), namedReal.end(), real);
        if (first != namedReal.end()) {
            Naming& naming = namings[static_cast<std::size_t>(first - namedReal.begin())];
            entry.com = naming.com;
            entry.source = naming.device.source;
            entry.mapFile = naming.device.mapFile;
            naming.taken = true;
        }
        const std::string name = device.substr(device.rfind('/') + 1);
        // A default goes only to a ttyS<k> that no naming matched, that is no link, and whose k+1
        // no naming claims: /dev/ttyS0 becomes COM1 unless a variable or map assigns COM1 to
        // another device.
        if (const long k = NumberAfter(name, "ttyS"); entry.com == 0 && entry.target.empty() &&
                                                      k >= 0 &&
                                                      !isNamed(static_cast<std::uint32_t>(k + 1))) {
            entry.com = static_cast<std::uint32_t>(k + 1);
            entry.source = PortSource::Default;
        }
        entries.push_back(std::move(entry));
    }
    // Namings that no found device matched, such as a mapped adapter that is unplugged, still get
    // entries, in COM order.
    for (const auto& naming : namings) {
        if (naming.taken) {
            continue;
        }
        SerialPortEntry entry;
        entry.device = naming.device.path;
        const std::string real = Resolved(entry.device);
        if (real != entry.device) {
            entry.target = real;
        }
        entry.com = naming.com;
        entry.source = naming.device.source;
        entry.mapFile = naming.device.mapFile;
        entry.present = Exists(entry.device);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace ostrevan::kxd
