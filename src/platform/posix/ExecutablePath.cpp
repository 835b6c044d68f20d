/*
 * Finds the running program's path by reading the /proc/self/exe link, and its folder from that
 * path.
 */
#include "platform/ExecutablePath.h"

#include <climits>
#include <unistd.h>
#include <vector>

namespace ostrevan::platform {

std::string ExecutablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink truncates without saying so, so a length equal to the buffer size may be cut
        // short; the buffer then doubles and the link is read again.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    const auto slash = path.rfind('/');
    // Unknown stays empty: "./" would quietly make it the current folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace ostrevan::platform
