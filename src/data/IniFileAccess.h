// How the settings file is read and rewritten on disk, apart from its INI text. The other
// small files that come from outside (the terminal tool's profiles, the emulated modules'
// files) are read the same way, with a bound of their own.
//
// Only a regular file of at most kMaxIniFileBytes is ever read or replaced. Every file is
// opened without blocking and judged by the descriptor it was opened on, so a FIFO, a device
// or a link to one is never waited for, read without end or replaced by a regular file: it
// is a file that cannot be read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ostrevan::inifile {

// Far above any real settings file (a few hundred bytes), far below what memory allows.
inline constexpr std::size_t kMaxIniFileBytes = std::size_t{16} << 20;

// No save takes anywhere near this long.
inline constexpr int kLeftoverAgeSeconds = 10 * 60;

enum class ReadResult { Ok, Missing, Failed };

// Why a file that exists could not be read, for a message that helps.
enum class ReadFailure {
    Denied,     // its permissions or its owner keep this user out
    InUse,      // another program holds it open and shares it with nobody (Windows)
    NotAFile,   // a folder, a FIFO, a device
    TooLarge,   // above the bound
    SystemError // anything else: SystemErrorCode says what
};
struct ReadProblem {
    ReadFailure Failure = ReadFailure::SystemError;
    int SystemErrorCode = 0; // errno, or the Windows error code
};

// The whole file, when it is a regular file of at most maxBytes. Failed for anything else (a
// folder, a FIFO, a device, a file too large), without waiting and without reading past the
// bound.
ReadResult ReadRegularFile(const std::string& path, std::string& bytes,
                           std::size_t maxBytes = kMaxIniFileBytes);

// Rewrites the file with what edit makes of its current bytes (empty when it does not exist
// yet). False, with the file left as it was, when it cannot be read or written.
//
// The new bytes go to a new file beside it, flushed to disk and renamed over it: a crash or a
// full disk leaves either the old file or the new one. A kill before the rename leaves that
// new file behind under a name of the pattern <file name>.ostrevan-save-XXXXXX; a later
// rewrite removes such leftovers of ours: regular files of the same owner, last changed at
// least kLeftoverAgeSeconds ago (a young one may belong to a save running in another
// instance at this moment).
//
// A file that is a symbolic link is replaced where the link leads, and the link stays. A file
// without write permission is not replaced, though its folder would allow it. A writable file
// in a folder that takes no new file is rewritten in place, through the descriptor it was
// read on: the space for the new bytes is reserved first, so a full disk fails the write
// before the first byte changes. A kill in the middle of that rewrite, and only there, can
// leave a file that is neither the old nor the new one: the new bytes followed by the end of
// the old ones, or (right after the reservation) the old bytes followed by zero bytes. On a
// copy-on-write file system the reservation cannot promise the space for overwriting the
// file's existing part.
bool RewriteRegularFile(const std::string& path,
                        const std::function<std::string(std::string_view)>& edit);

// Why ReadRegularFile failed for path, asked again: the file may have changed meanwhile.
ReadProblem WhyUnreadable(const std::string& path, std::size_t maxBytes = kMaxIniFileBytes);

// Whether anything, of whatever kind, is at path (a link that leads nowhere included).
bool EntryExists(const std::string& path);

// Whether a save could write path by some means: its folder (given with its trailing
// separator) takes a new file, or the file is there and this user may rewrite it in place.
// Asked of the system, leaving nothing behind (Windows, which has no such question, makes a
// hidden file there that its own close deletes).
bool FolderTakesNewFile(const std::string& folder);
bool MayRewriteInPlace(const std::string& path);

// Creates folder (with its trailing separator) and every missing folder above it; a folder
// made here is this user's alone. True when it exists afterwards.
bool MakeFolders(const std::string& folder);

} // namespace ostrevan::inifile
