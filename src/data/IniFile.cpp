/*
 * Implements IniFile on top of the disk access and INI text helpers. Each read loads the whole
 * file afresh and looks the key up in its Windows-1250 bytes. Each write encodes the names and
 * value, then has the file rewritten with that one key spliced in.
 */
#include "data/IniFile.h"

#include "data/IniFileAccess.h"
#include "data/IniText.h"
#include "text/Cp1250.h"

namespace ostrevan {

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    std::string bytes;
    // A missing file and a failed read alike give the fallback.
    if (inifile::ReadRegularFile(fileName_, bytes) != inifile::ReadResult::Ok) {
        return std::string(fallback);
    }
    const auto value =
        initext::FindValue(bytes, text::EncodeCp1250(section), text::EncodeCp1250(key));
    return value ? text::DecodeCp1250(*value) : std::string(fallback);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string encodedSection = text::EncodeCp1250(section);
    const std::string encodedKey = text::EncodeCp1250(key);
    const std::string encodedValue = text::EncodeCp1250(value);
    // The edit gets the file's current bytes, or empty ones for a new file, and returns the whole
    // new text.
    const bool written = inifile::RewriteRegularFile(fileName_, [&](std::string_view current) {
        return initext::WithKey(current, encodedSection, encodedKey, encodedValue);
    });
    // A false result leaves the file as it was, so the throw never follows a half-written key.
    if (!written) {
        throw EIniFileError("Unable to write to " + fileName_);
    }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

} // namespace ostrevan
