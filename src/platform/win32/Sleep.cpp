/*
 * Blocks the calling thread for the given milliseconds through Windows Sleep.
 */
#include "platform/SystemSleep.h"

#include <windows.h>

namespace ostrevan::platform {

void SystemSleepMs(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

} // namespace ostrevan::platform
