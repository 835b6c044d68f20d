/*
 * Builds and appends the trace lines. The constructor cleans the endpoint and opens the file named
 * by the trace variable once. Each Write formats the timestamp, direction, endpoint and hex bytes
 * into one string handed to a single Append.
 */
#include "kxd/WireTrace.h"

#include "platform/Clock.h"

#include <chrono>
#include <cstdlib>

namespace ostrevan::kxd {

WireTrace::WireTrace(std::string endpoint) : endpoint_(std::move(endpoint)) {
    // A device name with a line break in it must not start a line of its own.
    for (char& c : endpoint_) {
        if (static_cast<unsigned char>(c) < 0x20) {
            // A control byte is replaced with '?': "COM2\n" becomes "COM2?".
            c = '?';
        }
    }
    // An unset or empty variable leaves file_ empty, which makes every Write return at once.
    if (const char* path = std::getenv(kTraceVariable); path != nullptr && path[0] != '\0') {
        file_ = TraceFile::OpenForAppend(path);
    }
}

void WireTrace::Write(std::string_view direction, std::span<const std::uint8_t> bytes) {
    if (!file_) {
        return;
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = platform::LocalTimestamp(std::chrono::system_clock::now());
    // 8 covers the separators, colon, newline and the two-letter direction; each byte takes three
    // characters.
    line.reserve(line.size() + endpoint_.size() + 8 + bytes.size() * 3);
    line.append(" ").append(direction).append(" ").append(endpoint_).append(":");
    for (const std::uint8_t byte : bytes) {
        line.push_back(' ');
        // High nibble, then low: byte 0xC8 gives " C8".
        line.push_back(kDigits[byte >> 4]);
        line.push_back(kDigits[byte & 0x0F]);
    }
    line.push_back('\n');
    file_->Append(line);
}

} // namespace ostrevan::kxd
