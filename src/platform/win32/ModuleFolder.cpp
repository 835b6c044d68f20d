#include "platform/ModuleFolder.h"

#include "WideText.h"

#include <vector>
#include <windows.h>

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
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A full buffer means the path was cut short.
        if (length < buffer.size()) {
            const std::string path = win32::Narrow(std::wstring(buffer.data(), length));
            const auto separator = path.find_last_of("\\/");
            return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace ostrevan::platform
