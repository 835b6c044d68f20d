/*
 * Trims blanks, strips a matching pair of quotes and skips a UTF-8 byte order mark. Each function
 * returns a view into the caller's text, which must outlive it.
 */
#include "text/LineText.h"

namespace ostrevan::text {

std::string_view Trim(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsQuoted(std::string_view text) {
    // Requiring at least two characters keeps a lone quote from pairing with itself; two quotes
    // alone give an empty value.
    return text.size() >= 2 && text.front() == text.back() &&
           (text.front() == '"' || text.front() == '\'');
}

std::string_view Unquoted(std::string_view text) {
    return IsQuoted(text) ? text.substr(1, text.size() - 2) : text;
}

std::optional<std::string_view> AfterUtf8Mark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.substr(0, kMark.size()) != kMark) {
        return std::nullopt;
    }
    return text.substr(kMark.size());
}

} // namespace ostrevan::text
