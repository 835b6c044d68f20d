#include "platform/DynamicLibrary.h"

#include "WideText.h"
#include "platform/ExecutablePath.h"

#include <string>
#include <windows.h>

namespace ostrevan::platform {

namespace {

// Takes the current folder out of the search for every later load in the process, the
// libraries' own dependencies included. SetDefaultDllDirectories (Windows 8, or 7 with its
// update) leaves the program's folder, the system folder and nothing else, neither the
// current folder nor PATH; where it is missing, SetDllDirectoryW(L"") at least drops the
// current folder from the standard search.
void RemoveCurrentFolderFromSearch() {
    static const bool removed = [] {
        SetDllDirectoryW(L"");
        using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
        if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
            const auto setDefault = reinterpret_cast<SetDefaultDirectories>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
            if (setDefault != nullptr) {
                setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
            }
        }
        return true;
    }();
    (void)removed;
}

} // namespace

LibraryHandle LoadLibraryByName(const char* bareName) {
    const std::string name = bareName;
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) {
        return nullptr;
    }
    RemoveCurrentFolderFromSearch();
    // The program's own folder first, by full path. A file there that does not load is a
    // broken installation, not a reason to take a copy from elsewhere.
    const std::string folder = ExecutableFolder();
    if (!folder.empty()) {
        const std::wstring beside = win32::Widen(folder + name);
        if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return LoadLibraryW(beside.c_str());
        }
    }
    // Then the system search, the current folder already taken out of it.
    return LoadLibraryW(win32::Widen(name).c_str());
}

void* ResolveSymbol(LibraryHandle library, const char* name) {
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void UnloadLibrary(LibraryHandle library) {
    if (library != nullptr) {
        FreeLibrary(static_cast<HMODULE>(library));
    }
}

} // namespace ostrevan::platform
