// The calendar fields of a moment, through each system's thread-safe conversion.
#pragma once

#include <ctime>

namespace ostrevan::platform {

std::tm UtcTime(std::time_t seconds);
std::tm LocalTime(std::time_t seconds);

} // namespace ostrevan::platform
