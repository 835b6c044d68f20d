/*
 * Classifies a path from its file attributes alone, without opening it, as missing, folder,
 * regular file or a reason for failure.
 */
#include "platform/PathKind.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace ostrevan::platform {

PathKind KindOfPath(const std::string& path) {
    // The device namespace (\\.\COM3) has no attributes to read.
    if (path.rfind("\\\\.\\", 0) == 0) {
        return PathKind::CharacterDevice;
    }
    const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // GetLastError has to be read straight after the failed call, before another call replaces
        // it.
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return PathKind::Missing;
        case ERROR_CANT_RESOLVE_FILENAME: // a loop of symbolic links
            return PathKind::Loop;
        case ERROR_ACCESS_DENIED:
            return PathKind::NoAccess;
        default:
            return PathKind::Other;
        }
    }
    // Every existing entry without the directory attribute is reported as a regular file; no other
    // attribute is examined.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::RegularFile;
}

} // namespace ostrevan::platform
