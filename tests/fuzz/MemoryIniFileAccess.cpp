/*
 * Stands in for the settings file's disk access with one process-wide map from path to contents. A
 * test places or removes files with SetMemoryFile and inspects them with MemoryFile. The code
 * under test reads and rewrites the same entries through inifile, so no system call is made.
 */
#include "MemoryIniFileAccess.h"

#include "data/IniFileAccess.h"

#include <map>
#include <utility>

namespace ostrevan {
namespace {

// A function-local static is built on its first call, so the map exists before any caller uses it.
std::map<std::string, std::string>& Files() {
    static std::map<std::string, std::string> files;
    return files;
}

} // namespace

void fuzzini::SetMemoryFile(const std::string& path, std::optional<std::string> bytes) {
    if (bytes) {
        Files()[path] = std::move(*bytes);
    } else {
        Files().erase(path);
    }
}

std::optional<std::string> fuzzini::MemoryFile(const std::string& path) {
    const auto file = Files().find(path);
    return file == Files().end() ? std::nullopt : std::optional<std::string>(file->second);
}

inifile::ReadResult inifile::ReadRegularFile(const std::string& path, std::string& bytes,
                                             std::size_t maxBytes) {
    const auto file = Files().find(path);
    if (file == Files().end()) {
        return ReadResult::Missing;
    }
    // A file over the bound is reported as Failed and `bytes` is left unchanged; nothing is
    // truncated.
    if (file->second.size() > maxBytes) {
        return ReadResult::Failed;
    }
    bytes = file->second;
    return ReadResult::Ok;
}

bool inifile::RewriteRegularFile(const std::string& path,
                                 const std::function<std::string(std::string_view)>& edit) {
    std::string current;
    // A Missing file goes on with an empty `current`, so a rewrite creates it; only an oversized
    // file stops the edit.
    if (ReadRegularFile(path, current) == ReadResult::Failed) {
        return false;
    }
    std::string bytes = edit(current);
    if (bytes.size() > kMaxIniFileBytes) {
        return false;
    }
    Files()[path] = std::move(bytes);
    return true;
}

} // namespace ostrevan
