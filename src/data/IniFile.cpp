#include "data/IniFile.h"

#include "text/Cp1250.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostrevan {
namespace {

// One line of the file as it stands on disk: its bytes and its terminator ("\r\n", "\n",
// or nothing for a last line without one).
struct Line {
    std::string text;
    std::string eol;
};
using Lines = std::vector<Line>;

// Lines [header, end): a section header and the lines up to the next header.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

constexpr std::string_view kBlanks = " \t";
// Windows writes CRLF; a file of our own starts with it.
constexpr std::string_view kDefaultEol = "\r\n";

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

Lines SplitLines(std::string_view bytes) {
    Lines lines;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(bytes), ""});
            break;
        }
        const bool crlf = newline > 0 && bytes[newline - 1] == '\r';
        const std::size_t textLength = crlf ? newline - 1 : newline;
        lines.push_back({std::string(bytes.substr(0, textLength)), crlf ? "\r\n" : "\n"});
        bytes.remove_prefix(newline + 1);
    }
    return lines;
}

std::string JoinLines(const Lines& lines) {
    std::string bytes;
    for (const Line& line : lines) {
        bytes += line.text;
        bytes += line.eol;
    }
    return bytes;
}

// New lines follow the file's own line ending.
std::string LineEnding(const Lines& lines) {
    for (const Line& line : lines) {
        if (!line.eol.empty()) {
            return line.eol;
        }
    }
    return std::string(kDefaultEol);
}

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
    return KeyValue{Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

std::optional<SectionRange> FindSection(const Lines& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (!name || !text::EqualIgnoreCaseCp1250(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end].text)) {
            ++end;
        }
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const Lines& lines, SectionRange range, std::string_view key) {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto entry = ParseKeyLine(lines[i].text);
        if (entry && text::EqualIgnoreCaseCp1250(entry->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// The header, or the last line of the section that is neither blank nor a comment.
std::size_t LastContentLine(const Lines& lines, SectionRange range) {
    std::size_t last = range.header;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (!Trim(lines[i].text).empty() && !IsComment(lines[i].text)) {
            last = i;
        }
    }
    return last;
}

void SetKey(Lines& lines, const std::string& section, const std::string& key,
            const std::string& value) {
    const std::string eol = LineEnding(lines);
    const std::string keyLine = key + "=" + value;
    if (const auto range = FindSection(lines, section)) {
        if (const auto at = FindKey(lines, *range, key)) {
            lines[*at].text = keyLine;
            return;
        }
        const std::size_t after = LastContentLine(lines, *range);
        if (lines[after].eol.empty()) {
            lines[after].eol = eol;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), Line{keyLine, eol});
        return;
    }
    if (!lines.empty()) {
        if (lines.back().eol.empty()) {
            lines.back().eol = eol;
        }
        if (!Trim(lines.back().text).empty()) {
            lines.push_back({"", eol});
        }
    }
    lines.push_back({"[" + section + "]", eol});
    lines.push_back({keyLine, eol});
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    bytes.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return n == 0 ? ReadResult::Ok : ReadResult::Failed;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The replacement keeps the permissions of the file it replaces; a new file gets what the
// process's umask allows, as an ordinary file creation would.
mode_t ReplacementMode(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        return status.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the rename itself durable. The new contents are already in place, so a folder that
// cannot be synchronised is no reason to report the key as unwritten.
void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file reached through a symbolic link is replaced where it really lies, so that the link
// stays and keeps leading to the current settings. A link that leads nowhere is replaced.
std::string ReplacementTarget(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// The file's own contents rewritten where it lies, for a writable file in a folder that takes
// no new file. A crash in the middle could leave it mixed, which the replacement avoids, but
// refusing would keep the settings from ever being written there (and the program from
// closing without an error).
bool RewriteInPlace(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool ReplaceFileAtomically(const std::string& linkOrFile, std::string_view bytes) {
    const std::string path = ReplacementTarget(linkOrFile);
    // A file that may not be written is not replaced either, though its folder would allow it.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const bool folderRefusedNewFile = errno == EACCES || errno == EPERM;
        return folderRefusedNewFile && ::access(path.c_str(), F_OK) == 0 &&
               RewriteInPlace(path, bytes);
    }
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, ReplacementMode(path)) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

} // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    std::string bytes;
    if (ReadWholeFile(fileName_, bytes) != ReadResult::Ok) {
        return std::string(fallback);
    }
    const Lines lines = SplitLines(bytes);
    const auto range = FindSection(lines, text::EncodeCp1250(section));
    if (!range) {
        return std::string(fallback);
    }
    const auto at = FindKey(lines, *range, text::EncodeCp1250(key));
    if (!at) {
        return std::string(fallback);
    }
    return text::DecodeCp1250(ParseKeyLine(lines[*at].text)->value);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string bytes;
    // A file that exists but cannot be read must not be replaced by one holding a single key.
    if (ReadWholeFile(fileName_, bytes) == ReadResult::Failed) {
        throw EIniFileError("Unable to write to " + fileName_);
    }
    Lines lines = SplitLines(bytes);
    SetKey(lines, text::EncodeCp1250(section), text::EncodeCp1250(key), text::EncodeCp1250(value));
    if (!ReplaceFileAtomically(fileName_, JoinLines(lines))) {
        throw EIniFileError("Unable to write to " + fileName_);
    }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

} // namespace ostrevan
