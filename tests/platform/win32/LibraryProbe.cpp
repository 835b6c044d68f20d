// Loads the library named by its one argument as the program loads a driver library and
// leaves in "probe.out" in its current folder two lines: its own folder as the program finds
// it, and the full path of the library file that was loaded, or "none". UTF-8, as the program
// holds paths.
#include "platform/DynamicLibrary.h"
#include "platform/ExecutablePath.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: library-probe <bare library name>\n", stderr);
        return 2;
    }
    std::string loaded = "none";
    if (void* library = ostrevan::platform::LoadLibraryByName(argv[1])) {
        wchar_t path[4096] = {};
        GetModuleFileNameW(static_cast<HMODULE>(library), path, 4096);
        loaded = Utf8(path);
        ostrevan::platform::UnloadLibrary(library);
    }
    // Written under another name and renamed: "probe.out" appears whole or not at all.
    std::FILE* out = std::fopen("probe.out.part", "wb");
    if (out == nullptr) {
        return 1;
    }
    std::fprintf(out, "%s\n%s\n", ostrevan::platform::ExecutableFolder().c_str(), loaded.c_str());
    return std::fclose(out) == 0 && std::rename("probe.out.part", "probe.out") == 0 ? 0 : 1;
}
