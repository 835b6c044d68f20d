// The calendar fields of a moment, through each system's thread-safe conversion, and the one
// time stamp both traces (the terminal tool's --trace and the libraries' wire trace) print.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace ostrevan::platform {

std::tm UtcTime(std::time_t seconds);
std::tm LocalTime(std::time_t seconds);

// Local time with milliseconds and the offset from UTC, ISO 8601:
// "2026-12-15T04:05:06.789+01:00".
std::string LocalTimestamp(std::chrono::system_clock::time_point moment);

} // namespace ostrevan::platform
