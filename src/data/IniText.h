// The text of an INI file as it lies on disk (Windows-1250 bytes): the value of one key, and
// the text with one key set. No file access here; IniFile reads and writes the file.
//
// Section and key names match without regard to letter case (ASCII and the accented
// Windows-1250 letters). Within a text the first matching section and, inside it, the first
// matching key win; lines without '=' and comment lines (';') take no part in a lookup.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrevan::initext {

// The value of key in section: trimmed of blanks, then of one matching pair of quotes (single
// or double) around it. nullopt when the section or the key is missing.
std::optional<std::string_view> FindValue(std::string_view file, std::string_view section,
                                          std::string_view key);

// The text with key set to value. Only the key's own line changes; a missing key goes after
// the last line of its section that is neither blank nor a comment, a missing section goes
// to the end. New lines take the file's own line ending (CRLF in an empty file).
//
// Names and value are cut at their first line break (CR or LF), so that nothing written can
// add a line, a key or a section to the file. A value that a read would not give back as it
// is (blanks at either end, or a matching pair of quotes around it) is written inside a pair
// of double quotes, which the read takes off again.
std::string WithKey(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value);

} // namespace ostrevan::initext
