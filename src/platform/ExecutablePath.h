// Where the running program lives, independent of the current folder.
#pragma once

#include <string>

namespace ostrevan::platform {

// Full path of the running executable; empty when it cannot be found.
std::string ExecutablePath();
// Its folder, with the trailing path separator kept; empty when the path cannot be found.
std::string ExecutableFolder();

} // namespace ostrevan::platform
