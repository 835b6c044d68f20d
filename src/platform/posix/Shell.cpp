#include "platform/Shell.h"

#include <algorithm>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ostrevan::platform {

namespace {

// The program's full path from the absolute entries of PATH (the system's default search
// when PATH is unset). Empty and relative entries stand for the current folder, which may
// hold anything the operator was handed, so they are never searched. Empty when not found.
std::string FindProgram(const std::string& name) {
    std::string search;
    if (const char* path = std::getenv("PATH")) {
        search = path;
    } else {
        std::vector<char> standard(confstr(_CS_PATH, nullptr, 0) + 1, '\0');
        confstr(_CS_PATH, standard.data(), standard.size());
        search = standard.data();
    }
    for (std::size_t start = 0; start <= search.size();) {
        const std::size_t end = std::min(search.find(':', start), search.size());
        const std::string folder = search.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/') {
            continue;
        }
        const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

} // namespace

bool ShellOpen(const std::string& target, const std::string& parameters,
               const std::string& folder) {
    // xdg-open takes a single file or address; parameters have no equivalent there, and the
    // folder is honoured by resolving a relative target against it.
    (void)parameters;
    std::string resolved = target;
    if (!folder.empty() && !target.empty() && target.front() != '/' &&
        target.find("://") == std::string::npos) {
        resolved = folder + (folder.back() == '/' ? "" : "/") + target;
    }
    const std::string opener = FindProgram("xdg-open");
    if (opener.empty()) {
        return false;
    }
    std::vector<char*> argv{const_cast<char*>("xdg-open"), resolved.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // Reaped in the background so that no zombie stays, without a process-wide SIGCHLD
    // setting that would disturb other children of the program.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool ShellExecuteRequest(const std::string& operation, const std::string& target,
                         const std::string& parameters, const std::string& folder, void*, int) {
    return operation == "open" && ShellOpen(target, parameters, folder);
}

} // namespace ostrevan::platform
