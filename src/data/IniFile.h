// The settings file reader and writer: a Windows INI file in Windows-1250, read and written
// one key at a time. The INI text rules are those of IniText.h (lookup, where a new key goes,
// values cut at a line break, quotes); how the file is read and replaced on disk is in
// IniFileAccess.h (only a regular file, atomic replacement, leftovers, the in-place rewrite).
//
// Every read reads the file afresh and every write rewrites it at once, so each key is on
// disk as soon as it is written. A file that is not a regular file (a FIFO, a device, a link
// to one) or is larger than any settings file reads as a missing one and cannot be written.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrevan {

// A key that cannot be written: "Unable to write to <full path of the file>".
class EIniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    // fileName is the full path; it becomes the path in the text of EIniFileError.
    explicit IniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // Names, values and results are UTF-8; fallback when the file, the section or the key is
    // missing or the file cannot be read (a key with an empty value gives the empty text).
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // Throws EIniFileError when the key cannot be written; the file is then left as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Decimal.
    void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);

private:
    std::string fileName_;
};

} // namespace ostrevan
