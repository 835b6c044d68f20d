// Status register bits of a card's module set and cleared from outside: a small text file
// beside the module's memory (<name>.status) with lines of module/StatusCommands.h
// ("set FN", "clear PRF", "clear all"). The card applies the lines in order at power-up (each
// _Init) and again before a status read whenever the file was written since it last looked,
// so writing the same line again sets a bit the program has cleared in the meantime.
// Lines that are not commands are skipped; a missing file changes nothing.
#pragma once

#include "module/StatusCommands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrevan::sim {

class StatusFile {
public:
    explicit StatusFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The file's commands when it is there and its content or modification time differs
    // from the last call's; otherwise none.
    std::vector<StatusCommand> TakeChanges();

    const std::filesystem::path& Path() const { return path_; }

private:
    struct Seen {
        std::filesystem::file_time_type written;
        std::string content;
        bool operator==(const Seen&) const = default;
    };

    std::filesystem::path path_;
    std::optional<Seen> seen_;
};

} // namespace ostrevan::sim
