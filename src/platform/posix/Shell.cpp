#include "platform/Shell.h"

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace ostrevan::platform {

void ShellOpen(const std::string& target, const std::string& parameters,
               const std::string& folder) {
    // xdg-open takes a single file or address; parameters have no equivalent there, and the
    // folder is honoured by resolving a relative target against it.
    (void)parameters;
    std::string resolved = target;
    if (!folder.empty() && !target.empty() && target.front() != '/' &&
        target.find("://") == std::string::npos) {
        resolved = folder + (folder.back() == '/' ? "" : "/") + target;
    }
    std::vector<char*> argv{const_cast<char*>("xdg-open"), resolved.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) == 0) {
        // Reaped in the background so that no zombie stays, without a process-wide SIGCHLD
        // setting that would disturb other children of the program.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
}

} // namespace ostrevan::platform
