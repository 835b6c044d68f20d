// The settings file's reader and writer over a file held in memory (MemoryIniFileAccess):
// their promises about the file's text at the speed of the text alone. FuzzIniFileDisk checks
// the same over a real file.
#include "IniFileProperties.h"
#include "MemoryIniFileAccess.h"

#include <optional>

using namespace ostrevan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = "memory/Ostrevan.ini";
    FuzzedDataProvider in(data, size);
    fuzzini::CheckWrites(
        in, file, "memory/original.ini",
        [](const std::string& path, const std::string& contents, bool present) {
            fuzzini::SetMemoryFile(path, present ? std::optional(contents) : std::nullopt);
        },
        [] { return fuzzini::MemoryFile(file).value_or(""); }, 4);
    return 0;
}
