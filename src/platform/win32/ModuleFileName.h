// The full path of a loaded binary, shared by the program's and a library's own folder.
#pragma once

#include "WideText.h"

#include <string>
#include <vector>
#include <windows.h>

namespace ostrevan::platform::win32 {

// Empty when the system cannot tell. Long paths work: the buffer grows until the path fits.
inline std::string ModuleFileName(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A full buffer means the path was cut short.
        if (length < buffer.size()) {
            return Narrow(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The folder of a path with its trailing separator. Unknown stays empty: ".\" would quietly
// make it the current folder.
inline std::string FolderOf(const std::string& path) {
    const auto separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace ostrevan::platform::win32
