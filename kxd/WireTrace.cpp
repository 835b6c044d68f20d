#include "kxd/WireTrace.h"

#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ostrevan::kxd {

namespace {

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const std::tm utc = platform::UtcTime(seconds);
    char text[96]; // room for any year the int fields can hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

} // namespace

WireTrace::WireTrace(std::string endpoint) : endpoint_(std::move(endpoint)) {
    // A device name with a line break in it must not start a line of its own.
    for (char& c : endpoint_) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    if (const char* path = std::getenv(kTraceVariable); path != nullptr && path[0] != '\0') {
        file_ = TraceFile::OpenForAppend(path);
    }
}

void WireTrace::Write(std::string_view direction, std::span<const std::uint8_t> bytes) {
    if (!file_) {
        return;
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = UtcNow();
    line.reserve(line.size() + endpoint_.size() + 8 + bytes.size() * 3);
    line.append(" ").append(direction).append(" ").append(endpoint_).append(":");
    for (const std::uint8_t byte : bytes) {
        line.push_back(' ');
        line.push_back(kDigits[byte >> 4]);
        line.push_back(kDigits[byte & 0x0F]);
    }
    line.push_back('\n');
    file_->Append(line);
}

} // namespace ostrevan::kxd
