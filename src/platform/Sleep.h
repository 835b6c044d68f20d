/*
 * Declares the program's pause in milliseconds, which tests can observe instead.
 */
#pragma once

#include <cstdint>

namespace ostrevan::platform {

void SleepMs(std::uint32_t milliseconds);

} // namespace ostrevan::platform
