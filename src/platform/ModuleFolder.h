// Where the binary that holds this code lives: the executable, or a shared library that links
// the platform code in. A driver library finds the files that belong beside it this way,
// whichever program loaded it and whatever that program's current folder is.
#pragma once

#include <string>

namespace ostrevan::platform {

// The folder of the binary this function was linked into, with the trailing path separator
// kept; empty when it cannot be found.
std::string ModuleFolder();

} // namespace ostrevan::platform
