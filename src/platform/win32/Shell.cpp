#include "platform/Shell.h"

#include "WideText.h"

#include <windows.h>

#include <string>

namespace ostrevan::platform {

namespace {

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

// shell32 is loaded at the first request, not imported: the program needs it only for the
// help document and the About box's link, and loading it at start makes the start of the
// whole program a quarter slower under Wine. By full path from the system folder, so that
// no shell32.dll elsewhere is taken.
ShellExecuteFunction LoadShellExecute() {
    static const ShellExecuteFunction function = []() -> ShellExecuteFunction {
        wchar_t system[MAX_PATH];
        const UINT length = GetSystemDirectoryW(system, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            return nullptr;
        }
        const std::wstring path = std::wstring(system, length) + L"\\shell32.dll";
        HMODULE shell = LoadLibraryW(path.c_str());
        if (shell == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<ShellExecuteFunction>(
            reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")));
    }();
    return function;
}

} // namespace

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
    const ShellExecuteFunction shellExecute = LoadShellExecute();
    if (shellExecute == nullptr) {
        return false;
    }
    const HINSTANCE result =
        shellExecute(static_cast<HWND>(ownerWindow), verb.empty() ? nullptr : verb.c_str(),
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
