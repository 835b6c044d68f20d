#include "platform/Shell.h"

#include "WideText.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace ostrevan::platform {

bool ShellExecuteRequest(const std::string& operation, const std::string& target,
                         const std::string& parameters, const std::string& folder,
                         void* ownerWindow, int showCommand) {
    // The shell opens a document in the program registered for its type and an address in
    // the default browser; it never takes that program from the current folder. A bare
    // document name is looked up in the current folder (or in folder when one is given).
    const std::wstring verb = win32::Widen(operation);
    const std::wstring file = win32::Widen(target);
    const std::wstring arguments = win32::Widen(parameters);
    const std::wstring directory = win32::Widen(folder);
    const HINSTANCE result =
        ShellExecuteW(static_cast<HWND>(ownerWindow), verb.empty() ? nullptr : verb.c_str(),
                      file.c_str(), arguments.empty() ? nullptr : arguments.c_str(),
                      directory.empty() ? nullptr : directory.c_str(), showCommand);
    // Values above 32 mean success, by the function's old convention.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool ShellOpen(const std::string& target, const std::string& parameters,
               const std::string& folder) {
    return ShellExecuteRequest("open", target, parameters, folder, nullptr, SW_SHOWNORMAL);
}

} // namespace ostrevan::platform
