#include "platform/UserFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ostrevan::platform {

namespace {

// A relative path in these variables is no path at all: the base directory rules say to
// ignore it, and it would make the folder follow the current one.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// HOME, else the user database: a program started by a service or by runuser may lack it.
std::string HomeFolder() {
    if (std::string home = AbsoluteVariable("HOME"); !home.empty()) {
        return home;
    }
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/'
               ? std::string(entry->pw_dir)
               : std::string();
}

} // namespace

std::string UserSettingsFolder() {
    std::string base = AbsoluteVariable("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) {
            return {};
        }
        base = WithSeparator(home) + ".config";
    }
    return WithSeparator(base) + "ostrevan/";
}

} // namespace ostrevan::platform
