#include "platform/UserFolder.h"

#include "WideText.h"

#include <shlobj.h>
#include <windows.h>

namespace ostrevan::platform {

namespace {

// %LOCALAPPDATA% as the process's environment has it (which a test may point elsewhere),
// else the system's known folder.
std::wstring LocalAppData() {
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size > 1) {
        std::wstring value(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
        if (length > 0 && length < size) {
            value.resize(length);
            return value;
        }
    }
    PWSTR known = nullptr;
    std::wstring folder;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK) {
        folder = known;
    }
    CoTaskMemFree(known);
    return folder;
}

} // namespace

std::string UserSettingsFolder() {
    std::wstring folder = LocalAppData();
    if (folder.empty()) {
        return {};
    }
    if (folder.back() != L'\\' && folder.back() != L'/') {
        folder += L'\\';
    }
    return win32::Narrow(folder + L"Ostrevan\\");
}

} // namespace ostrevan::platform
