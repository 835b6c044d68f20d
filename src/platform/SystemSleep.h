// The system's own pause, beneath SleepMs (one definition per operating system).
#pragma once

#include <cstdint>

namespace ostrevan::platform {

void SystemSleepMs(std::uint32_t milliseconds);

} // namespace ostrevan::platform
