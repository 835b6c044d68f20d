/*
 * Makes outside text harmless to echo on a terminal. ForTerminal walks the text one UTF-8
 * character at a time: printable characters are copied as they are, and control characters or
 * bytes that do not decode are written as hexadecimal escapes. ForTerminalLines splits the text at
 * line feeds, passes each piece through ForTerminal and puts the line feeds back, so a line feed
 * is never escaped.
 */
#include "cli/TerminalText.h"

#include "text/Cp1250.h"

#include <algorithm>
#include <cstdio>

namespace ostrevan::cli {

namespace {

// C0 below 0x20, DEL at 0x7F and the C1 block 0x80-0x9F; tested on the decoded code point, so
// U+009B counts even though it takes two bytes in UTF-8.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Every byte of the span is escaped, including each byte of a multibyte control character: U+009B
// becomes \xC2\x9B. Eight chars hold the four of \xNN and the terminator.
void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
    }
}

} // namespace

// ESC [ 3 1 m comes out as the literal text \x1B[31m, which the terminal prints instead of
// changing colour.
std::string ForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp = 0;
        const std::size_t length = text::DecodeUtf8(text, cp);
        // A byte that does not decode (length 0) is escaped alone and the walk moves on by one, so
        // the loop always advances.
        const std::size_t taken = length == 0 ? 1 : length;
        if (length == 0 || IsControl(cp)) {
            AppendEscaped(out, text.substr(0, taken));
        } else {
            out += text.substr(0, taken);
        }
        text.remove_prefix(taken);
    }
    return out;
}

// "a\nb" gives ForTerminal("a") + "\n" + ForTerminal("b"). With "a\n" the final pass sees an empty
// piece and adds no line feed, so the text's own line feeds are kept exactly.
std::string ForTerminalLines(std::string_view text) {
    std::string out;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += ForTerminal(text.substr(start, end - start)) + (end < text.size() ? "\n" : "");
        start = end + 1;
    }
    return out;
}

} // namespace ostrevan::cli
