/*
 * Finds the running program's own file path, and its folder with the trailing separator.
 */
#include "platform/ExecutablePath.h"

#include "ModuleFileName.h"

namespace ostrevan::platform {

std::string ExecutablePath() {
    return win32::ModuleFileName(nullptr);
}

std::string ExecutableFolder() {
    return win32::FolderOf(ExecutablePath());
}

} // namespace ostrevan::platform
