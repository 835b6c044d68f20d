// The open connections of one driver library, by handle. Handles start at 1 and are never
// reused while the library stays loaded, so a stale handle can never reach a newer
// connection.
#pragma once

#include "kxd/Backend.h"

#include <cstdint>
#include <map>
#include <memory>

namespace ostrevan::kxd {

class Connections {
public:
    std::uint32_t Add(std::unique_ptr<Backend> backend);
    // Null for an unknown handle.
    Backend* Find(std::uint32_t handle) const;
    bool Remove(std::uint32_t handle);

private:
    std::map<std::uint32_t, std::unique_ptr<Backend>> open_;
    std::uint32_t next_ = 1;
};

} // namespace ostrevan::kxd
