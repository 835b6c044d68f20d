// Where a piece of UTF-8 text may be cut for a write that converts it on its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace ostrevan::platform {

// The length of the text without a character that it cuts short at its end (at most three
// bytes of a started sequence), which the next piece of the text completes. Bytes that are
// no UTF-8 at all are left in, for the conversion to replace.
inline std::size_t CompleteUtf8Length(std::string_view text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: its lead lies further back
        }
        const std::size_t length = (byte & 0xE0) == 0xC0   ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace ostrevan::platform
