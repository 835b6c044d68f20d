/*
 * Hands out increasing handles for the backends it owns in a map, and skips 0 when the counter
 * wraps, so 0, which _Done writes back, never names an open connection.
 */
#include "kxd/Connections.h"

namespace ostrevan::kxd {

std::uint32_t Connections::Add(std::unique_ptr<Backend> backend) {
    const std::uint32_t handle = next_++;
    if (next_ == 0) {
        next_ = 1;
    }
    open_[handle] = std::move(backend);
    return handle;
}

Backend* Connections::Find(std::uint32_t handle) const {
    const auto found = open_.find(handle);
    return found == open_.end() ? nullptr : found->second.get();
}

bool Connections::Remove(std::uint32_t handle) {
    return open_.erase(handle) > 0;
}

} // namespace ostrevan::kxd
