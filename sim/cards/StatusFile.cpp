#include "cards/StatusFile.h"

#include "data/IniFileAccess.h"

#include <sstream>
#include <system_error>

namespace ostrevan::sim {

namespace {

// A few command lines; anything larger is no status file.
constexpr std::size_t kLargestStatusFile = 64 * 1024;

} // namespace

std::vector<StatusCommand> StatusFile::TakeChanges() {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path_, error);
    if (error) {
        seen_.reset(); // a file written anew later counts as a change, whatever it holds
        return {};
    }
    // By the settings file's rules: a FIFO or a device is never waited for or read without
    // end; it changes nothing, as a missing file does.
    std::string content;
    const auto u8 = path_.u8string();
    if (inifile::ReadRegularFile(std::string(u8.begin(), u8.end()), content, kLargestStatusFile) !=
        inifile::ReadResult::Ok) {
        seen_.reset();
        return {};
    }
    Seen now{written, std::move(content)};
    if (now == seen_) {
        return {};
    }
    seen_ = now;
    std::vector<StatusCommand> commands;
    std::istringstream lines(now.content);
    for (std::string line; std::getline(lines, line);) {
        if (const auto command = ParseStatusCommand(line)) {
            commands.push_back(*command);
        }
    }
    return commands;
}

} // namespace ostrevan::sim
