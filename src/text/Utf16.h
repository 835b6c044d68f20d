// UTF-16 text as a Windows editor saves it ("Unicode" in Notepad): turned into UTF-8, and told
// apart from text that is UTF-16 without saying so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrevan::text {

enum class ByteOrder { LittleEndian, BigEndian };

// The byte order that the text's byte order mark (FF FE or FE FF) gives; nullopt without one.
std::optional<ByteOrder> Utf16Mark(std::string_view bytes);

// The UTF-16 code units of bytes (without the mark) as UTF-8; nullopt for an odd number of
// bytes or a surrogate without its partner.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, ByteOrder order);

// The byte order of a text that looks like UTF-16 without a mark: it holds zero bytes, all at
// even offsets (big endian) or all at odd ones (little endian), as the ASCII characters of
// such a text give. nullopt for a text without zero bytes, or with them at both.
std::optional<ByteOrder> LooksLikeUtf16(std::string_view bytes);

} // namespace ostrevan::text
