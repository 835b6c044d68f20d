#include "platform/ExecutablePath.h"

#include "WideText.h"

#include <vector>
#include <windows.h>

namespace ostrevan::platform {

std::string ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A full buffer means the path was cut short.
        if (length < buffer.size()) {
            return win32::Narrow(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    const auto separator = path.find_last_of("\\/");
    // Unknown stays empty: ".\" would quietly make it the current folder.
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace ostrevan::platform
