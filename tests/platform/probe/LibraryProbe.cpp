// Loads the library named by its one argument as the program loads a driver library and
// prints the full path of the file that was loaded, or "none".
#include "platform/DynamicLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <link.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: library-probe <bare library name>\n", stderr);
        return 2;
    }
    void* library = ostrevan::platform::LoadLibraryByName(argv[1]);
    link_map* loaded = nullptr;
    if (library == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &loaded) != 0 || loaded == nullptr) {
        std::puts("none");
        return 0;
    }
    std::puts(loaded->l_name);
    ostrevan::platform::UnloadLibrary(library);
    return 0;
}
