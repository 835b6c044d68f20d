// Which device each COM port number opens, for both serial libraries (KXDCOM and KXDMCOM).
//
// COM port n opens, the first that names one:
//   1. the device in the environment variable KXD_COM<n> (KXD_COM1=/dev/pts/7);
//   2. the line COM<n>=<device> of the mapping file KXDPORTS.INI beside the libraries
//      (COM1=/dev/serial/by-id/usb-Example_RS485-if00-port0), which serves a program started
//      from a desktop menu as well, where no variable is set;
//   3. /dev/ttyS<n-1> on POSIX, \\.\COM<n> on Windows.
//
// The mapping file is UTF-8 text, one COM<n>=<device> per line; blanks around either side
// and one pair of quotes around the device are dropped, the name COM is read in any case, and
// blank lines, comments (; or #) and section lines ([...]) are passed over. The first line for
// a port wins. It is read at every connection, like the settings file: only a regular file
// within the settings file's size bound, opened without blocking, so a FIFO, a device or a
// folder of that name reads as no file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrevan::kxd {

inline constexpr std::string_view kPortMapFileName = "KXDPORTS.INI";
// The highest COM number whose KXD_COM<n> variable a listing looks at.
inline constexpr std::uint32_t kMostListedComPort = 255;

enum class PortSource : std::uint8_t { Environment, MappingFile, Default };

struct ComDevice {
    std::string path;
    PortSource source = PortSource::Default;
};

// COM number to device.
using PortMap = std::map<std::uint32_t, std::string>;

PortMap ParsePortMap(std::string_view text);
// The mapping file in folder (given with its trailing separator); empty when there is none or
// it cannot be read.
PortMap ReadPortMap(const std::string& folder);

// The device of KXD_COM<n>, when that variable is set and not empty.
std::optional<std::string> EnvironmentComDevice(std::uint32_t port);

// The device COM port n (n >= 1) opens, with the mapping file looked for in mapFolder.
ComDevice ComPortDevice(std::uint32_t port, const std::string& mapFolder);

// The device of COM port n when nothing names one.
std::string DefaultComDevice(std::uint32_t port);

} // namespace ostrevan::kxd
