#include "text/IntText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ostrevan::text {
namespace {

constexpr std::size_t kMaxHexDigits = 8;

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One to eight hexadecimal digits and nothing else; their 32 bits reinterpreted as signed.
bool ParseHexDigits(std::string_view digits, std::int32_t& value) {
    if (digits.empty() || digits.size() > kMaxHexDigits) {
        return false;
    }
    std::uint32_t bits = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            return false;
        }
        bits = (bits << 4) | static_cast<std::uint32_t>(digit);
    }
    value = static_cast<std::int32_t>(bits);
    return true;
}

// An optional sign and decimal digits, nothing else, within the signed 32-bit range.
bool ParseDecimal(std::string_view text, std::int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    // Magnitude limit: one more for the negative side.
    const std::int64_t limit =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            return false;
        }
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The settings file asks only for a 32-bit value: leading zeros count against no digit limit
// there, unlike the operator's eight digits ("0x000000010" is 16, "0x100000000" too wide).
bool ParseHexValue(std::string_view digits, std::int32_t& value) {
    const std::size_t significant = digits.find_first_not_of('0');
    if (significant == std::string_view::npos) {
        return ParseHexDigits(digits.substr(0, 1), value); // all zeros; none gives false
    }
    return ParseHexDigits(digits.substr(significant), value);
}

} // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    const std::size_t first = text.find_first_not_of(' ');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (StartsWith(text, prefix)) {
            return ParseHexDigits(text.substr(prefix.size()), value);
        }
    }
    return ParseDecimal(text, value);
}

bool ParseByteInRange(std::string_view text, std::int32_t low, std::int32_t high,
                      std::uint8_t& value) {
    std::int32_t parsed = 0;
    if (!TryStrToInt(text, parsed) || parsed < low || parsed > high) {
        return false;
    }
    value = static_cast<std::uint8_t>(parsed);
    return true;
}

bool TrySettingsInt(std::string_view text, std::int32_t& value) {
    if ((StartsWith(text, "0x") || StartsWith(text, "0X")) && text.size() > 2) {
        return ParseHexValue(text.substr(2), value);
    }
    if (StartsWith(text, "$")) {
        return ParseHexValue(text.substr(1), value);
    }
    return ParseDecimal(text, value);
}

std::string FormatHexUpper(std::uint32_t value, int minDigits) {
    // 32 bits never need more than eight digits; more padding is not asked for anywhere.
    minDigits = std::clamp(minDigits, 0, 8);
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%0*X", minDigits, value);
    return std::string(digits, static_cast<std::size_t>(length));
}

} // namespace ostrevan::text
