// The file a wire trace is appended to. It is opened with the settings file's care: without
// blocking, and kept only when it is a regular file (an existing one, or one it creates), so
// a FIFO, a device or a folder named as the trace never holds an exchange up.
#pragma once

#include "platform/OwnedHandle.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ostrevan::kxd {

class TraceFile {
public:
    // nullopt when the file cannot be opened for appending or is not a regular file.
    static std::optional<TraceFile> OpenForAppend(const std::string& path);

    // One write at the file's end, so lines of several connections and programs never
    // interleave within a line. A write that fails is dropped: the exchange goes on.
    void Append(std::string_view line);

private:
    explicit TraceFile(platform::OwnedHandle file) : file_(std::move(file)) {}
    platform::OwnedHandle file_;
};

} // namespace ostrevan::kxd
