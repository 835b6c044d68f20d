// Which device each COM port number opens, for both serial libraries (KXDCOM and KXDMCOM).
//
// COM port n opens, the first that names one:
//   1. the device in the environment variable KXD_COM<n> (KXD_COM1=/dev/pts/7);
//   2. the line COM<n>=<device> of a mapping file KXDPORTS.INI
//      (COM1=/dev/serial/by-id/usb-Example_RS485-if00-port0), which serves a program started
//      from a desktop menu as well, where no variable is set: first the one in the user's own
//      folder (platform/UserFolder.h, where the user's settings lie when the program's folder
//      is read-only), then the one beside the libraries;
//   3. /dev/ttyS<n-1> on POSIX, \\.\COM<n> on Windows.
//
// The mapping file is UTF-8 text, one COM<n>=<device> per line; blanks around either side
// and one pair of quotes around the device are dropped, the name COM is read in any case, and
// blank lines, comments (; or #) and section lines ([...]) are passed over. The first line for
// a port wins, within a file and between the files. It is read at every connection, like the
// settings file: only a regular file within the settings file's size bound, opened without
// blocking, so a FIFO, a device or a folder of that name reads as no file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevan::kxd {

inline constexpr std::string_view kPortMapFileName = "KXDPORTS.INI";
// The highest COM number whose KXD_COM<n> variable a listing looks at.
inline constexpr std::uint32_t kMostListedComPort = 255;

enum class PortSource : std::uint8_t { Environment, MappingFile, Default };

struct ComDevice {
    std::string path;
    PortSource source = PortSource::Default;
    std::string mapFile; // the mapping file of the line, for PortSource::MappingFile
};

// COM number to device.
using PortMap = std::map<std::uint32_t, std::string>;

struct MappedDevice {
    std::string path;
    std::string mapFile; // the file whose line names it
};
// COM number to device, from the mapping files.
using MappedPorts = std::map<std::uint32_t, MappedDevice>;

PortMap ParsePortMap(std::string_view text);

// The folders (each with its trailing separator) whose mapping files are read, in that order:
// the user's own folder, then besideFolder (the libraries'). Those the system cannot name are
// left out.
std::vector<std::string> MapFolders(const std::string& besideFolder);
// The mapping files of those folders, the first line for a port winning; a file that is not
// there or cannot be read names nothing.
MappedPorts ReadPortMaps(const std::vector<std::string>& folders);

// The device of KXD_COM<n>, when that variable is set and not empty.
std::optional<std::string> EnvironmentComDevice(std::uint32_t port);

// The device COM port n (n >= 1) opens, with the mapping files looked for in mapFolders.
ComDevice ComPortDevice(std::uint32_t port, const std::vector<std::string>& mapFolders);

// The device of COM port n when nothing names one.
std::string DefaultComDevice(std::uint32_t port);

} // namespace ostrevan::kxd
