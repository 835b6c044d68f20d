// The settings file reader and writer: a Windows INI file in Windows-1250, read and written
// one key at a time.
//
// Section and key names match without regard to letter case (ASCII and the accented
// Windows-1250 letters); values are trimmed of blanks. Within a file the first matching
// section and, inside it, the first matching key win; lines without '=' and comment lines
// (';') take no part in a lookup. A write changes only the line of its key: every other line,
// comment and unknown section stays byte for byte. A missing key goes after the last line of
// its section that is neither blank nor a comment, a missing section goes to the end of the
// file, and the file is created by the first write.
//
// Every read reads the file afresh and every write rewrites it at once, so each key is on
// disk as soon as it is written. A write replaces the file atomically (a new file beside it,
// flushed to disk, then renamed over it): a crash or a full disk leaves either the old file
// or the new one, never a truncated one. A file that is a symbolic link is replaced where
// the link leads, and the link stays. Its keys cannot be written while the file itself lacks
// write permission, even where its folder would allow a new file.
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
    // missing (a key with an empty value gives the empty text).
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
