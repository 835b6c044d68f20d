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

// The whole request as the Windows shell takes it: the operation ("open"), the owner window
// of any message the shell shows (a native window handle, or null) and the show command of a
// started program (1: normal). POSIX has neither an owner nor a show command and knows only
// "open", as ShellOpen above; another operation is refused.
bool ShellExecuteRequest(const std::string& operation, const std::string& target,
                         const std::string& parameters, const std::string& folder,
                         void* ownerWindow, int showCommand);

} // namespace ostrevan::platform
