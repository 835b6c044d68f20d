// Where the running program lives, independent of the current folder.
#pragma once

#include <string>

namespace ostrevan::platform {

// Full path of the running executable.
std::string ExecutablePath();
// Its folder, with the trailing path separator kept.
std::string ExecutableFolder();

} // namespace ostrevan::platform
