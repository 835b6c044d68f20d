// The settings file's access to the disk replaced by files held in memory, for the fuzz target
// of the settings file's text: the same promises as on disk (only a file within the size
// bound is read or replaced), none of the system calls.
#pragma once

#include <optional>
#include <string>

namespace ostrevan::fuzzini {

// Puts a file in place, or removes it (nullopt).
void SetMemoryFile(const std::string& path, std::optional<std::string> bytes);
std::optional<std::string> MemoryFile(const std::string& path);

} // namespace ostrevan::fuzzini
