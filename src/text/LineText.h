// Helpers for the lines of the small text files the program reads and writes: the settings
// file, the port map and the terminal tool's profile.
#pragma once

#include <optional>
#include <string_view>

namespace ostrevan::text {

// What surrounds a name or a value on a line: spaces and tabs.
inline constexpr std::string_view kLineBlanks = " \t";

// The text without the blanks at either end.
std::string_view Trim(std::string_view text, std::string_view blanks = kLineBlanks);

// Whether the text stands between a pair of the same quotes, " or '.
bool IsQuoted(std::string_view text);
// The text inside its quotes when it has a pair, else the text itself.
std::string_view Unquoted(std::string_view text);

// The text after a leading UTF-8 byte order mark, which an editor on Windows may write;
// nullopt when there is none.
std::optional<std::string_view> AfterUtf8Mark(std::string_view text);

} // namespace ostrevan::text
