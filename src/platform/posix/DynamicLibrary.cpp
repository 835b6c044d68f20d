#include "platform/DynamicLibrary.h"

#include "platform/ExecutablePath.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace ostrevan::platform {

LibraryHandle LoadLibraryByName(const char* bareName) {
    // The program's own folder first, by full path, so that neither LD_LIBRARY_PATH nor the
    // current folder can put another file of that name in its place.
    const std::string folder = ExecutableFolder();
    const std::string beside = folder + bareName;
    if (!folder.empty() && access(beside.c_str(), F_OK) == 0) {
        return dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    const std::string name = bareName;
    if (name.find('/') != std::string::npos) {
        return nullptr;
    }
    // The standard search (RUNPATH, the system folders); dlopen never looks in the current
    // folder for a name without a slash unless LD_LIBRARY_PATH names it.
    return dlopen(bareName, RTLD_NOW | RTLD_LOCAL);
}

void* ResolveSymbol(LibraryHandle library, const char* name) {
    if (library == nullptr) {
        return nullptr;
    }
    return dlsym(library, name);
}

void UnloadLibrary(LibraryHandle library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

} // namespace ostrevan::platform
