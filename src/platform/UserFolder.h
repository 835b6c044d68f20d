// The folder that belongs to the user who runs the program: where that user's own settings
// and serial port mapping lie when the program's folder is shared by every user and read-only
// to them.
#pragma once

#include <string>

namespace ostrevan::platform {

// With its trailing separator: $XDG_CONFIG_HOME/ostrevan/ (when that is an absolute path),
// else ~/.config/ostrevan/ on Linux; %LOCALAPPDATA%\Ostrevan\ on Windows. Empty when the
// system names no home or no such folder for this user. The folder need not exist yet.
std::string UserSettingsFolder();

} // namespace ostrevan::platform
