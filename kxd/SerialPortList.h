// The serial devices of this computer and the COM port number that opens each, for a listing
// such as the terminal tool's: the devices found (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* and
// the links in /dev/serial/by-id), and every device a KXD_COM<n> variable or the mapping file
// names (ComPortMap.h), found or not. It reads the same mapping files as the libraries and
// opens no device.
#pragma once

#include "kxd/ComPortMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevan::kxd {

struct SerialPortEntry {
    std::string device;    // as found, or as the mapping names it
    std::string target;    // where a link leads (/dev/ttyUSB0); empty when it is no link
    std::uint32_t com = 0; // the COM port that opens it; 0 when none does
    PortSource source = PortSource::Default; // where that COM number comes from
    bool present = true;                     // false for a named device that does not exist
    std::string mapFile;                     // the mapping file, for PortSource::MappingFile
};

// Where the devices are looked for; a test names folders of its own.
struct DeviceFolders {
    std::string dev = "/dev";
    // The kernel's view of the terminals: a /dev/ttyS<k> whose "type" reads 0 has no port
    // behind it and is left out (most of the ttyS names of a PC are such).
    std::string ttyClass = "/sys/class/tty";
};

// The found devices in the order ttyS, ttyUSB, ttyACM (each by number), serial/by-id (by
// name), then the named devices that were not found among them, by COM number. A device that
// several COM numbers name is listed with the lowest, the others as entries of their own.
// mapFolders are the folders of the mapping files, as the libraries read them (MapFolders).
std::vector<SerialPortEntry> ListSerialPorts(const std::vector<std::string>& mapFolders,
                                             const DeviceFolders& folders = {});

} // namespace ostrevan::kxd
