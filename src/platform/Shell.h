// The platform shell's default action on a file or web address (open a document in the
// program registered for its type, an address in the default browser).
#pragma once

#include <string>

namespace ostrevan::platform {

// Started detached, with an argument vector (never through a shell command line). The
// opening program is taken from the system's folders only, never from the current folder.
// True when it was started; what it then makes of the target is not reported: a missing
// document or browser goes unnoticed, as callers expect.
bool ShellOpen(const std::string& target, const std::string& parameters, const std::string& folder);

} // namespace ostrevan::platform
