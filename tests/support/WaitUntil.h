// Waits for something another thread makes true. The deadline is a safety limit for a loaded
// machine, not a check of speed: callers give one far above what the work needs. A condition
// that asks another process (its windows) is worth a longer interval.
#pragma once

#include <chrono>
#include <thread>

namespace ostrevan::testsupport {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10),
               std::chrono::milliseconds interval = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}

} // namespace ostrevan::testsupport
