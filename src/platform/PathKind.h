// What lies at a path, for a message that names it: a device that did not open may be no
// device at all.
#pragma once

#include <string>

namespace ostrevan::platform {

enum class PathKind {
    Missing,  // nothing there, or a folder on the way is missing
    Loop,     // symbolic links that lead round in a circle
    NoAccess, // a folder on the way may not be searched
    Folder,
    RegularFile,
    Fifo,
    Socket,
    BlockDevice,
    CharacterDevice, // a terminal or serial port among them; Windows: a \\.\ device name
    Other,
};

// Follows symbolic links.
PathKind KindOfPath(const std::string& path);

} // namespace ostrevan::platform
