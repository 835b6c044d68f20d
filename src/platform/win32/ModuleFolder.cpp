#include "platform/ModuleFolder.h"

#include "ModuleFileName.h"

namespace ostrevan::platform {

namespace {
// An object of this file: its address lies in the binary the file was linked into.
const char kAnchor = 0;
} // namespace

std::string ModuleFolder() {
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&kAnchor), &module) == 0) {
        return {};
    }
    return win32::FolderOf(win32::ModuleFileName(module));
}

} // namespace ostrevan::platform
