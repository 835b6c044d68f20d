/*
 * Rereads a file of status register commands and returns the commands parsed from it only when its
 * write time or its content differs from the last read. Lines that parse to no command are
 * skipped.
 */
#include "drivers/StatusFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace ostrevan::sim {

std::vector<StatusCommand> StatusFile::TakeChanges() {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path_, error);
    if (error) {
        seen_.reset(); // a file written anew later counts as a change, whatever it holds
        return {};
    }
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    Seen now{written, content.str()};
    // A file that could not be opened leaves seen_ untouched, so the next call reads it again.
    if (!file || now == seen_) {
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
