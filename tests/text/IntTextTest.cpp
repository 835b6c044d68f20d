/*
 * Checks the integer text helpers against tables of inputs. The covered helpers are the operator's
 * parser TryStrToInt, the byte-range check ParseByteInRange, the settings-file parser
 * TrySettingsInt, the truncating SettingsIntOr and the hexadecimal formatter FormatHexUpper. Both
 * parser tables run through CheckTable. It seeds each output with kUntouched, so a refused text
 * must leave the output as it was and an accepted one must write the expected value. Both parsers
 * read hexadecimal as a 32-bit pattern, so "$FFFFFFFF" gives -1.
 */
#include "text/IntText.h"

#include <gtest/gtest.h>

namespace ostrevan::text {
namespace {

// One table row: the text, whether the parser must accept it, and the value it must then write.
// The value is ignored when ok is false.
struct IntCase {
    const char* text;
    bool ok;
    std::int32_t value;
};

// Differs from every value in the tables, so a parser that writes its output and then refuses
// fails the second check.
constexpr std::int32_t kUntouched = 12345;

void CheckTable(bool (*parse)(std::string_view, std::int32_t&), const IntCase* begin,
                const IntCase* end) {
    for (const IntCase* c = begin; c != end; ++c) {
        std::int32_t value = kUntouched;
        EXPECT_EQ(parse(c->text, value), c->ok) << '"' << c->text << '"';
        EXPECT_EQ(value, c->ok ? c->value : kUntouched) << '"' << c->text << '"';
    }
}

TEST(TryStrToInt, FollowsTheOperatorIntegerRule) {
    // In decimal, leading spaces and a sign are allowed, but tabs and trailing text are not.
    // Hexadecimal takes $, x, X, 0x or 0X, no sign, and at most eight digits, so "$000000001"
    // fails even though its value fits.
    const IntCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"   42", true, 42},
        {"+7", true, 7},
        {"-7", true, -7},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"$1f", true, 0x1F},
        {"x1F", true, 0x1F},
        {"X10", true, 16},
        {"0x10", true, 16},
        {"0Xff", true, 255},
        {"  $300", true, 0x300},
        {"$FFFFFFFF", true, -1},
        {"$80000000", true, -2147483647 - 1},
        {"$000000001", false, 0}, // nine hexadecimal digits
        {"$", false, 0},
        {"0x", false, 0},
        {"-$10", false, 0},
        {"+0x10", false, 0},
        {"$1G", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"42 ", false, 0},
        {"4 2", false, 0},
        {"\t42", false, 0},
        {"abc", false, 0},
        {"1e3", false, 0},
        {"12.5", false, 0},
    };
    CheckTable(TryStrToInt, std::begin(cases), std::end(cases));
}

// The bounds are compared as signed integers after the operator's rule, so a hexadecimal
// text that means -1 is below any byte range, not 255.
TEST(ParseByteInRange, AcceptsOnlyIntegersWithinTheBounds) {
    // Same meaning of ok and value as in IntCase; low and high are inclusive bounds, as the "255"
    // and "1" rows show.
    const struct {
        const char* text;
        std::int32_t low;
        std::int32_t high;
        bool ok;
        std::uint8_t value;
    } cases[] = {
        {"0", 0, 255, true, 0},          {"255", 0, 255, true, 255}, {" 17", 0, 255, true, 17},
        {"$FF", 0, 255, true, 255},      {"256", 0, 255, false, 0},  {"-1", 0, 255, false, 0},
        {"$FFFFFFFF", 0, 255, false, 0}, {"", 0, 255, false, 0},     {"abc", 0, 255, false, 0},
        {"1", 1, 255, true, 1},          {"0", 1, 255, false, 0},    {"120", 1, 255, true, 120},
        {"$100", 1, 255, false, 0},
    };
    for (const auto& c : cases) {
        // Seeded with 77 so a refused text must leave the byte unchanged. For example, "$100" is
        // 256, which is above 255 and so is refused.
        std::uint8_t value = 77;
        EXPECT_EQ(ParseByteInRange(c.text, c.low, c.high, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 77) << '"' << c.text << '"';
    }
}

// Only 0x, 0X or $ mark hexadecimal here, and a lone x or X is refused. "4294967295" fails as a
// decimal above the signed 32-bit range, while "0xFFFFFFFF" is accepted as the bit pattern -1.
TEST(TrySettingsInt, HexOnlyForLongZeroXOrDollar) {
    const IntCase cases[] = {
        {"300", true, 300},
        {"-5", true, -5},
        {"+5", true, 5},
        {"0x10", true, 16},
        {"0X1f", true, 31},
        {"$300", true, 0x300},
        {"$FFFFFFFF", true, -1},
        {"0xFFFFFFFF", true, -1},
        {"0", true, 0},
        {"0x", false, 0},  // two characters only: read as decimal, and not a number
        {"x10", false, 0}, // the operator's short hex prefixes are not settings-file syntax
        {"X10", false, 0},
        {"0x123456789", false, 0},
        // Leading zeros count against no digit limit here (the operator's "$000000001" fails);
        // the 32-bit range still holds.
        {"0x000000010", true, 16},
        {"$00000000FFFFFFFF", true, -1},
        {"0x0000000000", true, 0},
        {"$000", true, 0},
        {"0x0000000100000000", false, 0},
        {"0x000G", false, 0},
        {"$", false, 0},
        {"00000000012", true, 12},
        {"abc", false, 0},
        {"", false, 0},
        {"4294967295", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
    };
    CheckTable(TrySettingsInt, std::begin(cases), std::end(cases));
}

// Parses by the settings rule and keeps the low bits of the target type. So "300" as uint8 is 300
// - 256 = 44, and "70000" as uint16 is 4464. A refused text gives the fallback.
TEST(SettingsIntOr, KeepsLowBitsOfTheFieldWidthOrTheFallback) {
    EXPECT_EQ(SettingsIntOr<std::uint8_t>("300", 1), 44);
    EXPECT_EQ(SettingsIntOr<std::uint8_t>("0x10", 1), 16);
    EXPECT_EQ(SettingsIntOr<std::uint8_t>("abc", 1), 1);
    EXPECT_EQ(SettingsIntOr<std::uint8_t>("-1", 1), 255);
    EXPECT_EQ(SettingsIntOr<std::uint16_t>("70000", 0x300), 70000 - 65536);
    EXPECT_EQ(SettingsIntOr<std::uint16_t>("", 0x300), 0x300);
    EXPECT_EQ(SettingsIntOr<std::uint32_t>("-1", 5), 0xFFFFFFFFu);
    EXPECT_EQ(SettingsIntOr<std::int32_t>("$FFFFFFFF", 0), -1);
    EXPECT_EQ(SettingsIntOr<std::int32_t>("x", 3), 3);
}

// The second argument is a minimum digit count padded with zeros and never cuts a value, so
// 0xDEADBEEF with 2 keeps all eight digits.
TEST(FormatHexUpper, PadsToTheMinimumDigits) {
    EXPECT_EQ(FormatHexUpper(0x300, 3), "300");
    EXPECT_EQ(FormatHexUpper(0xab, 4), "00AB");
    EXPECT_EQ(FormatHexUpper(0xDEADBEEF, 2), "DEADBEEF");
    EXPECT_EQ(FormatHexUpper(0, 1), "0");
}

} // namespace
} // namespace ostrevan::text
