/*
 * Splits a time_t into calendar fields, as UTC or local time, through the reentrant POSIX
 * conversions.
 */
#include "platform/Clock.h"

namespace ostrevan::platform {

std::tm UtcTime(std::time_t seconds) {
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

std::tm LocalTime(std::time_t seconds) {
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fields;
}

} // namespace ostrevan::platform
