#include "platform/Clock.h"

#include <cstdio>
#include <cstdlib>

namespace ostrevan::platform {

namespace {

// Seconds since 1970-01-01 of calendar fields taken as UTC (days from the civil date as
// H. Hinnant gives them), so that local minus UTC fields is the offset on every system.
long long FieldSeconds(const std::tm& fields) {
    long long year = fields.tm_year + 1900LL;
    const long long month = fields.tm_mon + 1LL;
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + fields.tm_mday - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
}

} // namespace

std::string LocalTimestamp(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count() %
        1000;
    const std::tm local = LocalTime(seconds);
    const long long offsetMinutes = (FieldSeconds(local) - FieldSeconds(UtcTime(seconds))) / 60;
    const long long offset = std::llabs(offsetMinutes);
    char text[96]; // room for any year the int fields can hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02lld:%02lld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(millis < 0 ? millis + 1000 : millis),
                  offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

} // namespace ostrevan::platform
