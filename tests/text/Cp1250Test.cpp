#include "text/Cp1250.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cwctype>
#include <set>
#include <string>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace ostrevan::text {
namespace {

[[maybe_unused]] std::string C1CodePointUtf8(std::uint8_t byte) {
    return {static_cast<char>(0xC2), static_cast<char>(byte)};
}

#ifdef _WIN32
// Windows' own code page 1250, which maps the bytes it leaves undefined to the C1 code points
// of the same number, as ours does.
TEST(Cp1250, TableAgreesWithWindowsForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t wide[2] = {};
        ASSERT_EQ(MultiByteToWideChar(1250, 0, &in, 1, wide, 2), 1) << "byte 0x" << std::hex << b;
        char utf8[8] = {};
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, sizeof utf8, nullptr, nullptr);
        EXPECT_EQ(DecodeCp1250(std::string(1, in)), std::string(utf8, static_cast<std::size_t>(n)))
            << "byte 0x" << std::hex << b;
    }
}
#else
// What glibc makes of one Windows-1250 byte; false when it refuses the byte.
bool IconvDecode(iconv_t cd, std::uint8_t byte, std::string& utf8) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    utf8.assign(out, sizeof out - outLeft);
    return true;
}

TEST(Cp1250, TableAgreesWithIconvForEveryByte) {
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP1250 converter";
    std::set<int> refused;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::string ours = DecodeCp1250(std::string(1, static_cast<char>(byte)));
        std::string theirs;
        if (IconvDecode(cd, byte, theirs)) {
            EXPECT_EQ(ours, theirs) << "byte 0x" << std::hex << b;
        } else {
            refused.insert(b);
            EXPECT_EQ(ours, C1CodePointUtf8(byte)) << "byte 0x" << std::hex << b;
        }
    }
    iconv_close(cd);
    EXPECT_EQ(refused, (std::set<int>{0x81, 0x83, 0x88, 0x90, 0x98}));
}
#endif

TEST(Cp1250, EveryByteSurvivesDecodeAndEncode) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
        std::uint8_t back = 0;
        ASSERT_TRUE(UnicodeToCp1250(Cp1250ToUnicode(static_cast<std::uint8_t>(b)), back));
        EXPECT_EQ(back, b);
    }
    EXPECT_EQ(EncodeCp1250(DecodeCp1250(all)), all);
}

TEST(Cp1250, CzechTextEncodesToItsBytes) {
    const std::string bytes = "P\xF8ipojen\xED \xE8\xED\x9Alo \xE8"
                              "ervenou \xBE\x9Elu\x9Dou";
    EXPECT_EQ(EncodeCp1250("Připojení číšlo červenou ľžluťou"), bytes);
    EXPECT_EQ(DecodeCp1250(bytes), "Připojení číšlo červenou ľžluťou");
    EXPECT_EQ(EncodeCp1250("ŘADIČ ŽÁDNÁ Ů"), "\xD8"
                                             "ADI\xC8 \x8E\xC1"
                                             "DN\xC1 \xD9");
}

TEST(Cp1250, WhatHasNoByteBecomesQuestionMark) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"a\xC3\xB1"
         "b",
         "a?b"},                            // n with tilde: not in Windows-1250
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"}, // two CJK characters
        {"\xF0\x9F\x98\x80", "?"},          // a character beyond the BMP
        {"a\x80"
         "b",
         "a?b"},                      // stray continuation byte
        {"x\xC3", "x?"},              // sequence cut short at the end
        {"\xC0\xAF", "??"},           // overlong '/'
        {"\xED\xA0\x80", "???"},      // encoded surrogate
        {"\xF4\x90\x80\x80", "????"}, // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeCp1250(c.utf8), c.bytes) << c.bytes;
    }
}

#ifdef _WIN32
// The system's Unicode lower-case mapping, that of the invariant locale.
char32_t UnicodeLower(char32_t c) {
    const auto in = static_cast<wchar_t>(c);
    wchar_t out = in;
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &in, 1, &out, 1, nullptr, nullptr, 0);
    return out;
}
#else
// The C library's wide-character mapping, which is the Unicode one in a UTF-8 locale.
char32_t UnicodeLower(char32_t c) {
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}
#endif

// The case fold must agree with the Unicode lower-case mapping of every byte that has a
// lower-case partner inside Windows-1250.
TEST(Cp1250, LowerCaseFoldAgreesWithUnicode) {
#ifndef _WIN32
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "the C.UTF-8 locale is missing";
#endif
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        std::uint8_t expected = byte;
        UnicodeToCp1250(UnicodeLower(Cp1250ToUnicode(byte)), expected);
        EXPECT_EQ(Cp1250ToLower(byte), expected) << "byte 0x" << std::hex << b;
    }
#ifndef _WIN32
    std::setlocale(LC_CTYPE, "C");
#endif
}

TEST(Cp1250, EqualIgnoreCaseFoldsCzechLettersAndComparesLengths) {
    EXPECT_TRUE(EqualIgnoreCaseCp1250(EncodeCp1250("PŘIPOJENÍ"), EncodeCp1250("Připojení")));
    EXPECT_FALSE(EqualIgnoreCaseCp1250(EncodeCp1250("Připojeni"), EncodeCp1250("Připojení")));
    EXPECT_FALSE(EqualIgnoreCaseCp1250("abc", "abcd"));
}

// Values typed in any case: every Czech capital has its small letter, in both encodings' range;
// what is no letter of Windows-1250, or no UTF-8 at all, stays as it was.
TEST(Cp1250, LowerUtf8FoldsCzechCapitals) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"SUDÁ", "sudá"},
        {"Žádná", "žádná"},
        {"ĚŠČŘŽÝÁÍÉÚŮĎŤŇÓ", "ěščřžýáíéúůďťňó"},
        {"LICHÁ", "lichá"},
        {"Modbus RTU", "modbus rtu"},
        {"KX-340Q", "kx-340q"},
        {"ΣΩ ≠", "ΣΩ ≠"}, // no letters of Windows-1250: unchanged
        {"A\xFF"
         "B",
         "a\xFF"
         "b"},                // a byte that is not UTF-8 stays
        {"ĚŠ\xC3", "ěš\xC3"}, // a character cut short stays
    };
    for (const auto& [upper, lower] : cases) {
        EXPECT_EQ(LowerUtf8(upper), lower) << upper;
    }
}

} // namespace
} // namespace ostrevan::text
