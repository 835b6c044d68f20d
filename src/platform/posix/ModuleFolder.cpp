#include "platform/ModuleFolder.h"

#include "platform/ExecutablePath.h"

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

namespace ostrevan::platform {

namespace {
// An object of this file: its address lies in the binary the file was linked into.
const char kAnchor = 0;
} // namespace

std::string ModuleFolder() {
    Dl_info info{};
    link_map* module = nullptr;
    if (::dladdr1(&kAnchor, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
        module == nullptr) {
        return {};
    }
    // The executable itself has no name in the list of loaded binaries.
    if (module->l_name == nullptr || module->l_name[0] == '\0') {
        return ExecutableFolder();
    }
    // A library loaded by a relative name keeps that name: the real path makes the folder
    // independent of the current one.
    char* resolved = ::realpath(module->l_name, nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string path(resolved);
    std::free(resolved);
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace ostrevan::platform
