/*
 * Pauses the calling thread for the given milliseconds through the standard library's sleep.
 */
#include "platform/SystemSleep.h"

#include <chrono>
#include <thread>

namespace ostrevan::platform {

void SystemSleepMs(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace ostrevan::platform
