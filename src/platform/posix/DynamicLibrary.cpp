#include "platform/DynamicLibrary.h"

#include "platform/ExecutablePath.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ostrevan::platform {

namespace {

bool IsAbsolute(const std::string& folder) {
    return !folder.empty() && folder.front() == '/';
}

#ifdef RTLD_DI_SERINFO
// The folders the dynamic linker would search for a bare name opened by this program
// (LD_LIBRARY_PATH, RUNPATH, the system folders), as it reports them itself. Its cache of
// system libraries is left out; it holds only "lib*.so*" names, never a driver's.
std::vector<std::string> LinkerSearchFolders() {
    std::vector<std::string> folders;
    void* program = dlopen(nullptr, RTLD_NOW);
    if (program == nullptr) {
        return folders;
    }
    Dl_serinfo size{};
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
        const std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(
            static_cast<Dl_serinfo*>(std::malloc(size.dls_size)), &std::free);
        if (info != nullptr && dlinfo(program, RTLD_DI_SERINFOSIZE, info.get()) == 0 &&
            dlinfo(program, RTLD_DI_SERINFO, info.get()) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) {
                folders.emplace_back(info->dls_serpath[i].dls_name);
            }
        }
    }
    dlclose(program);
    return folders;
}
#else
// A linker that cannot report its search: LD_LIBRARY_PATH and the usual system folders.
std::vector<std::string> LinkerSearchFolders() {
    std::vector<std::string> folders;
    if (const char* list = std::getenv("LD_LIBRARY_PATH")) {
        std::string entries = list;
        for (std::size_t start = 0; start <= entries.size();) {
            const std::size_t end = std::min(entries.find(':', start), entries.size());
            folders.push_back(entries.substr(start, end - start));
            start = end + 1;
        }
    }
    folders.insert(folders.end(), {"/usr/local/lib", "/usr/lib", "/lib"});
    return folders;
}
#endif

LibraryHandle OpenFile(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0) {
        return nullptr;
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

LibraryHandle LoadLibraryByName(const char* bareName) {
    const std::string name = bareName;
    if (name.empty() || name.find('/') != std::string::npos) {
        return nullptr;
    }
    // The program's own folder first, by full path, so that nothing named in the
    // environment can put another file of that name in its place. A file there that does
    // not load is a broken installation, not a reason to take a copy from elsewhere.
    const std::string folder = ExecutableFolder();
    const std::string beside = folder + name;
    if (!folder.empty() && access(beside.c_str(), F_OK) == 0) {
        return dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // Then the system search, walked here and every file opened by its full path: dlopen
    // given a bare name would also try the empty and relative entries of LD_LIBRARY_PATH,
    // which mean the current folder. A file that does not load (another architecture) lets
    // the search go on, as the linker's own search does.
    for (const std::string& searched : LinkerSearchFolders()) {
        if (!IsAbsolute(searched)) {
            continue;
        }
        const std::string path = searched + (searched.back() == '/' ? "" : "/") + name;
        if (LibraryHandle library = OpenFile(path)) {
            return library;
        }
    }
    return nullptr;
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
