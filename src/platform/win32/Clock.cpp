/*
 * Converts seconds since the epoch into UTC or local calendar fields, each call filling its own
 * struct rather than a shared one.
 */
#include "platform/Clock.h"

namespace ostrevan::platform {

std::tm UtcTime(std::time_t seconds) {
    std::tm fields{};
    gmtime_s(&fields, &seconds);
    return fields;
}

std::tm LocalTime(std::time_t seconds) {
    std::tm fields{};
    localtime_s(&fields, &seconds);
    return fields;
}

} // namespace ostrevan::platform
