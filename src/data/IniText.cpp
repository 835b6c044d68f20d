#include "data/IniText.h"

#include "text/Cp1250.h"
#include "text/LineText.h"

namespace ostrevan::initext {
namespace {

using text::Trim;

// Windows writes CRLF; a file of our own starts with it.
constexpr std::string_view kDefaultEol = "\r\n";

// A line break ends a line for any reader of the file, ours and the Windows profile functions
// alike, so whatever follows one could only ever come back as lines of its own: a stray key,
// or a whole section. The text is cut there rather than the break dropped, because gluing
// the pieces together would store a value that nobody typed (an address pasted with a line
// break after it keeps exactly the address).
std::string_view UpToLineBreak(std::string_view s) {
    return s.substr(0, s.find_first_of("\r\n"));
}

// One line as it stands in the text: where it begins, its bytes and its terminator ("\r\n",
// "\n", or nothing for a last line without one).
struct Line {
    std::size_t begin = 0;
    std::string_view text;
    std::string_view eol;

    std::size_t End() const { return begin + text.size() + eol.size(); }
};

// Walks the lines of a text without copying it.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}

    bool Next(Line& line) {
        if (at_ >= bytes_.size()) {
            return false;
        }
        const std::size_t newline = bytes_.find('\n', at_);
        const std::size_t end = newline == std::string_view::npos ? bytes_.size() : newline + 1;
        std::size_t textEnd = newline == std::string_view::npos ? end : newline;
        if (textEnd > at_ && newline != std::string_view::npos && bytes_[textEnd - 1] == '\r') {
            --textEnd;
        }
        line = Line{at_, bytes_.substr(at_, textEnd - at_), bytes_.substr(textEnd, end - textEnd)};
        at_ = end;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

bool IsComment(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    return !trimmed.empty() && trimmed.front() == ';';
}

std::optional<std::string_view> SectionName(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyValue> ParseKeyLine(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || IsComment(text)) {
        return std::nullopt;
    }
    // A carriage return ends a value, as it ends one that is written. Read any other way, the
    // returns at the end of a file's last line would be part of its value until a later write
    // ends that line, and one of them becomes its terminator.
    const std::string_view value = UpToLineBreak(text.substr(equals + 1));
    return KeyValue{Trim(text.substr(0, equals)), Trim(value)};
}

// Where a key stands in a text, or where it would go.
struct KeyPlace {
    std::optional<Line> keyLine;     // the key in the first section of its name
    std::optional<Line> lastContent; // that section's header or last line with content
    std::optional<Line> lastLine;    // of the whole text, when the section is missing
};

KeyPlace Locate(std::string_view bytes, std::string_view section, std::string_view key) {
    KeyPlace place;
    LineCursor cursor(bytes);
    Line line;
    while (cursor.Next(line)) {
        place.lastLine = line;
        if (const auto name = SectionName(line.text)) {
            if (place.lastContent) {
                break; // the end of the first matching section
            }
            if (text::EqualIgnoreCaseCp1250(*name, section)) {
                place.lastContent = line;
            }
            continue;
        }
        if (!place.lastContent) {
            continue;
        }
        if (const auto entry = ParseKeyLine(line.text);
            entry && text::EqualIgnoreCaseCp1250(entry->key, key)) {
            place.keyLine = line;
            break;
        }
        if (!Trim(line.text).empty() && !IsComment(line.text)) {
            place.lastContent = line;
        }
    }
    return place;
}

// New lines follow the file's own line ending.
std::string_view LineEnding(std::string_view bytes) {
    LineCursor cursor(bytes);
    Line line;
    while (cursor.Next(line)) {
        if (!line.eol.empty()) {
            return line.eol;
        }
    }
    return kDefaultEol;
}

std::string StoredValue(std::string_view value) {
    const bool trimmedByRead = text::Trim(value).size() != value.size();
    if (trimmedByRead || text::IsQuoted(value)) {
        // Appended piece by piece: GCC 12 at -O3 takes "\"" + std::string for an overlapping copy
        // (a false -Wrestrict, GCC bugs 105329, 105651).
        std::string quoted;
        quoted.reserve(value.size() + 2);
        quoted.append(1, '"').append(value).append(1, '"');
        return quoted;
    }
    return std::string(value);
}

std::string Spliced(std::string_view bytes, std::size_t from, std::size_t to,
                    std::string_view insert) {
    std::string result;
    result.reserve(bytes.size() - (to - from) + insert.size());
    result.append(bytes.substr(0, from)).append(insert).append(bytes.substr(to));
    return result;
}

} // namespace

std::optional<std::string_view> FindValue(std::string_view file, std::string_view section,
                                          std::string_view key) {
    const KeyPlace place = Locate(file, section, key);
    if (!place.keyLine) {
        return std::nullopt;
    }
    return text::Unquoted(ParseKeyLine(place.keyLine->text)->value);
}

std::string WithKey(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) {
    section = UpToLineBreak(section);
    key = UpToLineBreak(key);
    const std::string eol(LineEnding(file));
    const std::string keyLine = std::string(key) + "=" + StoredValue(UpToLineBreak(value));
    const KeyPlace place = Locate(file, section, key);
    if (place.keyLine) {
        const std::size_t begin = place.keyLine->begin;
        return Spliced(file, begin, begin + place.keyLine->text.size(), keyLine);
    }
    if (place.lastContent) {
        const Line& after = *place.lastContent;
        // Only the file's last line can lack a terminator.
        const std::string separator = after.eol.empty() ? eol : "";
        return Spliced(file, after.End(), after.End(), separator + keyLine + eol);
    }
    std::string appended;
    if (place.lastLine) {
        if (place.lastLine->eol.empty()) {
            appended += eol;
        }
        if (!Trim(place.lastLine->text).empty()) {
            appended += eol; // a blank line between sections
        }
    }
    appended.append(1, '[').append(section).append(1, ']').append(eol).append(keyLine).append(eol);
    return Spliced(file, file.size(), file.size(), appended);
}

} // namespace ostrevan::initext
