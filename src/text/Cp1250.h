// Windows-1250, the encoding at every byte boundary of the program: the settings file, the
// slots of a TextBuffer and the bytes a module sends. Inside the program text is UTF-8.
//
// The table maps all 256 byte values one to one: the five bytes that Windows-1250 leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 code points of the same number, so
// any byte sequence survives decoding and encoding again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrevan::text {

// The character that a byte stands for.
char32_t Cp1250ToUnicode(std::uint8_t byte);
// The byte of a character; false when Windows-1250 has none.
bool UnicodeToCp1250(char32_t codePoint, std::uint8_t& byte);

// UTF-8 to Windows-1250 bytes. A character without a byte, and every byte of a malformed
// UTF-8 sequence, becomes '?'.
std::string EncodeCp1250(std::string_view utf8);
// Windows-1250 bytes to UTF-8; never fails.
std::string DecodeCp1250(std::string_view bytes);

// The well-formed UTF-8 character at the start of text (no overlongs, no surrogates, nothing
// above U+10FFFF): its length, with its code point in cp; 0 when it is malformed or text is
// empty.
std::size_t DecodeUtf8(std::string_view text, char32_t& cp);
// Whether all of text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Lower-case partner of a Windows-1250 letter (ASCII and the accented Central European
// letters); any other byte unchanged. Used to match names without regard to letter case.
std::uint8_t Cp1250ToLower(std::uint8_t byte);
bool EqualIgnoreCaseCp1250(std::string_view a, std::string_view b);

// UTF-8 text with every letter that Windows-1250 holds (ASCII and the Central European
// letters: "SUDÁ", "Žádná") in lower case; other characters, and bytes that are not UTF-8,
// unchanged. What a value typed in any case is compared by.
std::string LowerUtf8(std::string_view utf8);
// The character's UTF-8 bytes appended to out.
void AppendUtf8(std::string& out, char32_t cp);

} // namespace ostrevan::text
