/*
 * Checks the two conversions between std::string and the fixed slot array TextBuffer.
 * BufferToString reads slots as Windows-1250 bytes into UTF-8, and starts at slot 1 when slot 0 is
 * zero. StringToBuffer does the reverse and always zeroes slot 0. Table cases and round trips fix
 * three rules: reading stops after 100 slots, writing keeps 99 bytes, and only the low byte of
 * each slot counts.
 */
#include "data/Dekl.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace ostrevan {
namespace {

// Copies the listed values from slot 0 onwards. The value-initialised buffer leaves every later
// slot zero, so the text ends there.
TextBuffer BufferOf(std::initializer_list<std::int32_t> slots) {
    TextBuffer buffer{};
    std::copy(slots.begin(), slots.end(), buffer.begin());
    return buffer;
}

// In the low-byte case each slot keeps only its last byte. 0x161 gives 0x61 'a' and 0x7FFFFF62
// gives 0x62 'b'. -0x9F in two's complement also ends in 0x61, so it reads as 'a'.
TEST(BufferToString, ReadsUpToTheFirstZeroAfterSlotZero) {
    TextBuffer full{};
    // No slot is zero, so only the slot limit stops the read: 100 slots give 100 characters.
    full.fill('x');
    const struct {
        const char* name;
        TextBuffer buffer;
        std::string expected;
    } cases[] = {
        {"text from slot 1", BufferOf({0, 'a', 'b', 'c', 0, 'd'}), "abc"},
        {"text from slot 0", BufferOf({'a', 'b', 0, 'c'}), "ab"},
        {"empty", BufferOf({0, 0, 'c'}), ""},
        {"only the low byte counts", BufferOf({0, 0x161, 0x7FFFFF62, -0x9F}), "aba"},
        {"Windows-1250 codes", BufferOf({0, 0xF8, 0xED, 0x9E}), "říž"},
        {"no more than 100 slots", full, std::string(100, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BufferToString(c.buffer), c.expected) << c.name;
    }
}

TEST(StringToBuffer, StoresUpTo99BytesFromSlotOne) {
    TextBuffer buffer{};
    buffer.fill('z');
    // Of 150 bytes only 99 fit: slot 0 becomes zero, slots 1 to 99 get text, and the call still
    // returns 0.
    EXPECT_EQ(StringToBuffer(std::string(150, 'q'), buffer), 0);
    EXPECT_EQ(buffer[0], 0);
    for (int slot = 1; slot < 100; ++slot) {
        ASSERT_EQ(buffer[slot], 'q') << slot;
    }
    EXPECT_EQ(BufferToString(buffer), std::string(99, 'q'));

    // The shorter second write must zero every slot after its text, or the tail of the earlier 99
    // q bytes would be read back.
    EXPECT_EQ(StringToBuffer("ab", buffer), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'a');
    EXPECT_EQ(buffer[2], 'b');
    for (int slot = 3; slot < 100; ++slot) {
        ASSERT_EQ(buffer[slot], 0) << "old text left in slot " << slot;
    }
}

TEST(StringToBuffer, CzechTextTravelsAsWindows1250Codes) {
    const std::string text = "Chyba: žádná odpověď";
    TextBuffer buffer{};
    StringToBuffer(text, buffer);
    // Text starts at slot 1 and "Chyba: " fills slots 1 to 7, so ž lands in slot 8 and á in slot
    // 9.
    EXPECT_EQ(buffer[8], 0x9E); // ž, stored as an unsigned code
    EXPECT_EQ(buffer[9], 0xE1); // á
    EXPECT_EQ(BufferToString(buffer), text);

    // 99 characters are 99 Windows-1250 bytes, not 99 bytes of UTF-8.
    std::string long_czech;
    // Each ř is two UTF-8 bytes but one Windows-1250 byte, so 99 characters survive. A cut at 99
    // UTF-8 bytes would keep only 49 and a half.
    for (int i = 0; i < 120; ++i) {
        long_czech += "ř";
    }
    StringToBuffer(long_czech, buffer);
    std::string expected;
    for (int i = 0; i < 99; ++i) {
        expected += "ř";
    }
    EXPECT_EQ(BufferToString(buffer), expected);
}

} // namespace
} // namespace ostrevan
