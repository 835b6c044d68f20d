// Text from outside (a profile's value, an option, a file name) on its way to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace ostrevan::cli {

// The text with every control character (C0, DEL, C1) and every byte that is not part of a
// UTF-8 character written as \xNN, so that nothing echoed can move the cursor, change colours
// or retitle the window.
std::string ForTerminal(std::string_view text);
// The same for each line of a text of several, the line ends kept.
std::string ForTerminalLines(std::string_view text);

} // namespace ostrevan::cli
