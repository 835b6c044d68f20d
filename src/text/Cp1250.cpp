/*
 * Converts between Windows-1250 bytes and UTF-8 and lowers letter case, all through tables built
 * at compile time. Decoding indexes kHighHalf by the byte, encoding indexes kInverse by the code
 * point, and lowering indexes kLower by the byte. LowerUtf8 chains all three: it turns a character
 * into its byte, lowers that byte and turns it back. DecodeUtf8 is the one UTF-8 reader, shared by
 * IsUtf8, EncodeCp1250 and LowerUtf8.
 */
#include "text/Cp1250.h"

#include <array>

namespace ostrevan::text {
namespace {

// Bytes 0x80..0xFF; below them Windows-1250 is ASCII.
constexpr std::array<char16_t, 128> kHighHalf{
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// The inverse of kHighHalf, one entry per code point below the limit: the byte, or 0 where
// Windows-1250 has none. Encoding looks a character up here at once instead of searching.
constexpr char32_t kInverseLimit = 0x2200;

// Each high-half byte is stored at the index of its code point, as 0x80 plus its position. Every
// stored byte is at least 0x80, so the 0 left in all other entries can mark a missing character
// without clashing with a real byte.
constexpr std::array<std::uint8_t, kInverseLimit> MakeInverse() {
    std::array<std::uint8_t, kInverseLimit> inverse{};
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] >= kInverseLimit) {
            // kInverse is built in a constant expression, so reaching this throw makes the build
            // fail instead of writing past the array.
            throw "a character of the high half lies above kInverseLimit";
        }
        inverse[kHighHalf[i]] = static_cast<std::uint8_t>(0x80u + i);
    }
    return inverse;
}

constexpr std::array<std::uint8_t, kInverseLimit> kInverse = MakeInverse();

constexpr char kReplacement = '?';

// Starts from the identity, so every byte not named below maps to itself, lower-case letters
// included; only upper-case bytes are changed.
constexpr std::array<std::uint8_t, 256> MakeLowerTable() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = static_cast<std::uint8_t>(b);
    }
    for (unsigned b = 'A'; b <= 'Z'; ++b) {
        table[b] = static_cast<std::uint8_t>(b + 0x20);
    }
    // 0xC0..0xDE pair with 0xE0..0xFE, except the multiplication sign 0xD7.
    for (unsigned b = 0xC0; b <= 0xDE; ++b) {
        // 0xD7 is skipped so that it stays itself; any other byte in the range moves up by 0x20,
        // e.g. 0xC8 becomes 0xE8.
        if (b != 0xD7) {
            table[b] = static_cast<std::uint8_t>(b + 0x20);
        }
    }
    // Upper-case bytes outside the 0xC0 block, each with its lower-case partner. The offsets
    // differ (0x10, 0x14, 0x02), so the pairs are listed rather than computed.
    constexpr std::array<std::array<std::uint8_t, 2>, 10> kPairs{{{0x8A, 0x9A},
                                                                  {0x8C, 0x9C},
                                                                  {0x8D, 0x9D},
                                                                  {0x8E, 0x9E},
                                                                  {0x8F, 0x9F},
                                                                  {0xA3, 0xB3},
                                                                  {0xA5, 0xB9},
                                                                  {0xAA, 0xBA},
                                                                  {0xAF, 0xBF},
                                                                  {0xBC, 0xBE}}};
    for (const auto& pair : kPairs) {
        table[pair[0]] = pair[1];
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kLower = MakeLowerTable();

} // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    // put keeps only the low eight bits, so each shifted value becomes exactly one output byte.
    auto put = [&out](std::uint32_t bits) { out.push_back(static_cast<char>(bits & 0xFFu)); };
    const auto c = static_cast<std::uint32_t>(cp);
    if (c < 0x80u) {
        put(c);
    } else if (c < 0x800u) {
        // Two bytes carry 11 bits: for 0x100 this gives 0xC0|0x04 = 0xC4, then 0x80|0x00 = 0x80.
        put(0xC0u | (c >> 6));
        put(0x80u | (c & 0x3Fu));
    } else if (c < 0x10000u) {
        put(0xE0u | (c >> 12));
        put(0x80u | ((c >> 6) & 0x3Fu));
        put(0x80u | (c & 0x3Fu));
    } else {
        // Four bytes hold 21 bits, enough for every value up to 0x10FFFF.
        put(0xF0u | (c >> 18));
        put(0x80u | ((c >> 12) & 0x3Fu));
        put(0x80u | ((c >> 6) & 0x3Fu));
        put(0x80u | (c & 0x3Fu));
    }
}

std::size_t DecodeUtf8(std::string_view text, char32_t& cp) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    // minimum is the smallest value that needs this length; any smaller value is an overlong form
    // and is rejected below.
    std::uint32_t minimum = 0;
    if (lead < 0x80u) {
        cp = lead;
        return 1;
    }
    // The lead byte's high bits give the length and its low bits the top of the value.
    // Continuation bytes (10xxxxxx) and bytes from 0xF8 up fall to the last branch and give 0.
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80u;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800u;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of text counts as malformed, so nothing is read past the view.
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0u) != 0x80u) {
            return 0;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    // Example: C4 80 gives (0x04 << 6) | 0x00 = 0x100, which is at least 0x80, so the length is 2.
    // C0 80 gives 0, which is below 0x80, so the result is 0.
    if (value < minimum || value > 0x10FFFFu || (value >= 0xD800u && value <= 0xDFFFu)) {
        return 0;
    }
    cp = static_cast<char32_t>(value);
    return length;
}

bool IsUtf8(std::string_view text) {
    // An empty text counts as well-formed.
    while (!text.empty()) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(text, cp);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

char32_t Cp1250ToUnicode(std::uint8_t byte) {
    // Bytes below 0x80 are their own code points; the rest index kHighHalf from 0.
    return byte < 0x80 ? char32_t{byte} : char32_t{kHighHalf[byte - 0x80u]};
}

bool UnicodeToCp1250(char32_t codePoint, std::uint8_t& byte) {
    if (codePoint < 0x80) {
        byte = static_cast<std::uint8_t>(codePoint);
        return true;
    }
    // The bound check must come first, because kInverse covers only code points below 0x2200; an
    // entry of 0 means there is no byte.
    if (codePoint >= kInverseLimit || kInverse[codePoint] == 0) {
        return false;
    }
    byte = kInverse[codePoint];
    return true;
}

std::string EncodeCp1250(std::string_view utf8) {
    std::string out;
    // Each pass consumes at least one input byte and emits exactly one, so the output is never
    // longer than the input.
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(utf8, cp);
        std::uint8_t byte = 0;
        if (length != 0 && UnicodeToCp1250(cp, byte)) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back(kReplacement);
        }
        // After a malformed sequence only one byte is skipped, and the next byte starts anew, so
        // each bad byte gives its own '?'.
        utf8.remove_prefix(length != 0 ? length : 1);
    }
    return out;
}

std::string DecodeCp1250(std::string_view bytes) {
    std::string out;
    // This is only a lower bound: each byte of 0x80 and above grows to two or three UTF-8 bytes.
    out.reserve(bytes.size());
    for (const char c : bytes) {
        AppendUtf8(out, Cp1250ToUnicode(static_cast<std::uint8_t>(c)));
    }
    return out;
}

std::uint8_t Cp1250ToLower(std::uint8_t byte) {
    return kLower[byte];
}

bool EqualIgnoreCaseCp1250(std::string_view a, std::string_view b) {
    // Lowering maps one byte to one byte, so texts of different lengths can never match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Cp1250ToLower(static_cast<std::uint8_t>(a[i])) !=
            Cp1250ToLower(static_cast<std::uint8_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string LowerUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(utf8, cp);
        std::uint8_t byte = 0;
        // A byte that starts no well-formed character is copied as it is, and the scan moves one
        // byte on.
        if (length == 0) {
            out.push_back(utf8.front());
            utf8.remove_prefix(1);
            continue;
        }
        // A character with a Windows-1250 byte is lowered through that byte and mapped back, e.g.
        // 'A' becomes 0x41, then 0x61, then 'a'. The table is one to one, so the round trip is
        // exact. Any other character is appended unchanged.
        AppendUtf8(out, UnicodeToCp1250(cp, byte) ? Cp1250ToUnicode(Cp1250ToLower(byte)) : cp);
        utf8.remove_prefix(length);
    }
    return out;
}

} // namespace ostrevan::text
