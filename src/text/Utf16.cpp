/*
 * Reads UTF-16 bytes in either byte order and rewrites them as UTF-8, pairing surrogates and
 * rejecting unpaired ones. For text without a mark, it guesses the byte order from where the zero
 * bytes fall. Unit combines two bytes into one code unit, and AppendUtf8 writes each resulting
 * code point.
 */
#include "text/Utf16.h"

#include "text/Cp1250.h"

#include <cstdint>

namespace ostrevan::text {

namespace {

// The caller must keep at + 1 inside bytes; Utf16ToUtf8 ensures this through its even length and
// its at + 4 check.
char32_t Unit(std::string_view bytes, std::size_t at, ByteOrder order) {
    const auto first = static_cast<std::uint8_t>(bytes[at]);
    const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
    return order == ByteOrder::LittleEndian ? char32_t{first} | char32_t{second} << 8
                                            : char32_t{first} << 8 | char32_t{second};
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<ByteOrder> Utf16Mark(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        return ByteOrder::LittleEndian;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        return ByteOrder::BigEndian;
    }
    return std::nullopt;
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, ByteOrder order) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string utf8;
    utf8.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        char32_t cp = Unit(bytes, at, order);
        if (IsHighSurrogate(cp)) {
            // The low surrogate must follow within the text, so a high surrogate in the last two
            // bytes fails.
            if (at + 4 > bytes.size() || !IsLowSurrogate(Unit(bytes, at + 2, order))) {
                return std::nullopt;
            }
            at += 2;
            // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (Unit(bytes, at, order) - 0xDC00);
        } else if (IsLowSurrogate(cp)) {
            return std::nullopt;
        }
        AppendUtf8(utf8, cp);
    }
    return utf8;
}

std::optional<ByteOrder> LooksLikeUtf16(std::string_view bytes) {
    bool atEven = false;
    bool atOdd = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\0') {
            (at % 2 == 0 ? atEven : atOdd) = true;
        }
    }
    // Equal flags mean either no zero bytes at all (an empty text included) or zeros at both
    // parities; in both cases no order is chosen.
    if (atEven == atOdd) {
        return std::nullopt;
    }
    return atOdd ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
}

} // namespace ostrevan::text
