// Integer texts: what the operator types into a field, and what the settings file holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrevan::text {

// The operator's integer text. Leading blanks are skipped; then either an optional '+' or
// '-' and decimal digits within the signed 32-bit range, or "$", "x", "X", "0x" or "0X"
// followed by one to eight hexadecimal digits (taken as the 32 bits of the value, so "$FFFFFFFF"
// is -1). Anything else, trailing blanks included, is not an integer: false, value untouched.
bool TryStrToInt(std::string_view text, std::int32_t& value);

// An operator's byte: the text is an integer by TryStrToInt and lies within low..high
// (compared as signed integers). False, value untouched, otherwise.
bool ParseByteInRange(std::string_view text, std::int32_t low, std::int32_t high,
                      std::uint8_t& value);

// A settings-file value. Hexadecimal when it begins with "0x" or "0X" and has more than two
// characters, or begins with "$" (hexadecimal digits after the prefix whose value fits in 32
// bits, leading zeros not counted: "0x000000010" is 16); otherwise an optional sign and
// decimal digits within the signed 32-bit range. False, value untouched, for an empty or
// invalid text.
bool TrySettingsInt(std::string_view text, std::int32_t& value);

// A settings-file value stored in a field of type Field: the value's low-order bits, or
// fallback when the text is not an integer ("300" in a byte is 44).
template <typename Field> Field SettingsIntOr(std::string_view text, Field fallback) {
    static_assert(sizeof(Field) <= sizeof(std::uint32_t), "fields are at most 32 bits wide");
    std::int32_t value = 0;
    if (!TrySettingsInt(text, value)) {
        return fallback;
    }
    return static_cast<Field>(static_cast<std::uint32_t>(value));
}

// Upper-case hexadecimal digits of value, at least minDigits of them (768, 3 gives "300").
std::string FormatHexUpper(std::uint32_t value, int minDigits);

} // namespace ostrevan::text
