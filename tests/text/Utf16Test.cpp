#include "text/Utf16.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ostrevan::text {
namespace {

using namespace std::string_literals;

struct MarkCase {
    std::string Bytes;
    std::optional<ByteOrder> Mark;
};

TEST(Utf16, TheMarkGivesTheByteOrder) {
    const std::vector<MarkCase> cases{
        {"\xFF\xFE[\0"s, ByteOrder::LittleEndian},
        {"\xFE\xFF\0["s, ByteOrder::BigEndian},
        {"\xEF\xBB\xBF[", std::nullopt}, // UTF-8's mark
        {"\xFF", std::nullopt},
        {"", std::nullopt},
    };
    for (const MarkCase& c : cases) {
        EXPECT_EQ(Utf16Mark(c.Bytes), c.Mark) << c.Bytes;
    }
}

struct DecodeCase {
    std::string Bytes;
    ByteOrder Order;
    std::optional<std::string> Utf8;
};

TEST(Utf16, CodeUnitsBecomeUtf8AndBrokenOnesAreRefused) {
    const std::vector<DecodeCase> cases{
        // "sudá" and "Ž" (U+017D) in both orders.
        {"s\0u\0d\0\xE1\0"s, ByteOrder::LittleEndian, "sudá"},
        {"\0s\0u\0d\0\xE1"s, ByteOrder::BigEndian, "sudá"},
        {"\x7D\x01"s, ByteOrder::LittleEndian, "Ž"},
        {"\x01\x7D"s, ByteOrder::BigEndian, "Ž"},
        // A pair of surrogates: U+1F600.
        {"\x3D\xD8\x00\xDE"s, ByteOrder::LittleEndian, "\xF0\x9F\x98\x80"},
        {"", ByteOrder::LittleEndian, ""},
        {"s\0u"s, ByteOrder::LittleEndian, std::nullopt},        // odd length
        {"\x3D\xD8"s, ByteOrder::LittleEndian, std::nullopt},    // high surrogate at the end
        {"\x3D\xD8s\0"s, ByteOrder::LittleEndian, std::nullopt}, // high surrogate alone
        {"\x00\xDEs\0"s, ByteOrder::LittleEndian, std::nullopt}, // low surrogate first
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.Bytes, c.Order), c.Utf8) << c.Bytes;
    }
}

TEST(Utf16, ZeroBytesAtOneParityLookLikeUtf16) {
    EXPECT_EQ(LooksLikeUtf16("[\0k\0]\0\r\0\n\0"s), ByteOrder::LittleEndian);
    EXPECT_EQ(LooksLikeUtf16("\0[\0k\0]"s), ByteOrder::BigEndian);
    // Czech letters beyond U+00FF have no zero byte; the ASCII around them does.
    EXPECT_EQ(LooksLikeUtf16("\x7D\x01\xE1\0d\0"s), ByteOrder::LittleEndian);
    EXPECT_EQ(LooksLikeUtf16("[komunikace]\n"), std::nullopt);
    EXPECT_EQ(LooksLikeUtf16("a\0\0b"s), std::nullopt); // zeros at both parities
}

} // namespace
} // namespace ostrevan::text
