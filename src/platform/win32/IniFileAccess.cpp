#include "data/IniFileAccess.h"

#include "WideText.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>

namespace ostrevan::inifile {
namespace {

using platform::win32::Widen;

constexpr std::string_view kLeftoverInfix = ".ostrevan-save-";
constexpr std::size_t kUniqueLength = 6;

// Every handle shares everything: another instance reading the file at this moment must not
// make a save fail, and the replacement renames over a file that is still open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { Close(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // True when there was nothing to close or the close succeeded.
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Opening never waits: a named pipe that is busy fails at once, and a device, pipe or folder
// is refused by its type on the handle before anything is read from it.
HANDLE OpenExisting(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The whole of an opened file, when it is a regular file on a disk within the size bound
// (and, for one to be replaced, without the read-only attribute: Windows refuses to open
// such a file for writing, but Wine run by root opens it all the same). The handle is judged, not
// the path, so nothing can swap the file after the check.
bool ReadOpenedFile(HANDLE file, std::string& bytes, bool forWriting = false,
                    std::size_t maxBytes = kMaxIniFileBytes) {
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    DWORD refused = FILE_ATTRIBUTE_DIRECTORY;
    if (forWriting) {
        refused |= FILE_ATTRIBUTE_READONLY;
    }
    if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & refused) != 0 || GetFileSizeEx(file, &size) == 0 ||
        size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        return false;
    }
    try {
        bytes.clear();
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
        char chunk[4096];
        for (;;) {
            DWORD n = 0;
            if (ReadFile(file, chunk, sizeof chunk, &n, nullptr) == 0) {
                return false;
            }
            if (n == 0) {
                return true;
            }
            bytes.append(chunk, n);
            if (bytes.size() > maxBytes) {
                return false; // it grew while being read
            }
        }
    } catch (const std::bad_alloc&) {
        return false; // a file that cannot be held in memory is one that cannot be read
    }
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (WriteFile(file, bytes.data(), chunk, &n, nullptr) == 0 || n == 0) {
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

bool SetSize(HANDLE file, std::size_t size) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0;
}

std::size_t NameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool IsAlphanumeric(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

std::wstring UniqueSuffix() {
    static constexpr char kAlphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::wstring suffix;
    for (std::size_t i = 0; i < kUniqueLength; ++i) {
        suffix += static_cast<wchar_t>(kAlphabet[pick(random)]);
    }
    return suffix;
}

// The user the process runs as, to tell our own leftovers from another user's files.
bool CurrentUserSid(std::string& sid) {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
        return false;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    if (!ok) {
        return false;
    }
    const PSID user = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    sid.assign(static_cast<const char*>(user), GetLengthSid(user));
    return true;
}

bool OwnedBy(const std::wstring& path, const std::string& sid) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool same = owner != nullptr && IsValidSid(owner) && GetLengthSid(owner) == sid.size() &&
                      EqualSid(owner, const_cast<char*>(sid.data())) != 0;
    LocalFree(descriptor);
    return same;
}

std::uint64_t Ticks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// New files of earlier saves that a kill stopped before their rename. Only our own name
// pattern, only regular files of our own, and only old ones: a young one may belong to a save
// running in another instance at this moment.
void RemoveLeftovers(const std::string& target) {
    const std::wstring folder = Widen(target.substr(0, NameStart(target)));
    const std::wstring prefix =
        Widen(target.substr(NameStart(target)) + std::string(kLeftoverInfix));
    std::string user;
    if (!CurrentUserSid(user)) {
        return;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    const std::uint64_t oldest = Ticks(now) - std::uint64_t{kLeftoverAgeSeconds} * kTicksPerSecond;

    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = folder + prefix + L"*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring name = entry.cFileName;
        // The search pattern also matches short 8.3 names: the long name is checked again.
        const bool ours = name.size() == prefix.size() + kUniqueLength &&
                          name.compare(0, prefix.size(), prefix) == 0 &&
                          std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                      name.end(), IsAlphanumeric);
        const DWORD notRegular =
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        if (ours && (entry.dwFileAttributes & notRegular) == 0 &&
            Ticks(entry.ftLastWriteTime) <= oldest && OwnedBy(folder + name, user)) {
            DeleteFileW((folder + name).c_str());
        }
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
}

// The file's own contents rewritten where it lies, for a writable file in a folder that takes
// no new file. The space is reserved before the first byte changes (the file is grown to its
// new size first), so a full disk leaves the file whole.
bool RewriteInPlace(HANDLE file, std::size_t oldSize, std::string_view bytes) {
    if (bytes.size() > oldSize && !SetSize(file, bytes.size())) {
        (void)SetSize(file, oldSize);
        return false;
    }
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0 && WriteAll(file, bytes) &&
           SetSize(file, bytes.size()) && FlushFileBuffers(file) != 0;
}

// A new file beside the target, of our own name pattern; its creation error when the folder
// takes none.
HANDLE CreateNewBeside(const std::string& target, std::wstring& path, DWORD& creationError) {
    const std::wstring base = Widen(target + std::string(kLeftoverInfix));
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = base + UniqueSuffix();
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
        creationError = GetLastError();
        if (creationError != ERROR_FILE_EXISTS && creationError != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// The target is replaced as a whole: ReplaceFileW keeps the old file's attributes and
// security; a target that does not exist (or that ReplaceFileW cannot handle) is renamed
// over with MoveFileExW, written through to disk.
bool MoveOver(const std::wstring& temporary, const std::wstring& target, bool targetExists) {
    if (targetExists && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) {
        return true;
    }
    return MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A file reached through a symbolic link is replaced where it really lies, so that the link
// stays and keeps leading to the current settings.
std::string ReplacementTarget(const std::string& path, HANDLE opened) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (opened == INVALID_HANDLE_VALUE || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            opened, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return path;
        }
        if (length < resolved.size()) {
            resolved.resize(length);
            return platform::win32::Narrow(resolved);
        }
        resolved.resize(length + 1);
    }
}

} // namespace

ReadResult ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    const UniqueHandle file(OpenExisting(Widen(path), GENERIC_READ));
    if (!file) {
        return IsMissing(GetLastError()) ? ReadResult::Missing : ReadResult::Failed;
    }
    return ReadOpenedFile(file.Get(), bytes, false, maxBytes) ? ReadResult::Ok : ReadResult::Failed;
}

bool RewriteRegularFile(const std::string& path,
                        const std::function<std::string(std::string_view)>& edit) {
    // Opened for writing as well: a file that may not be written is not replaced either.
    UniqueHandle current(OpenExisting(Widen(path), GENERIC_READ | GENERIC_WRITE));
    if (!current && !IsMissing(GetLastError())) {
        return false;
    }
    std::string old;
    if (current && !ReadOpenedFile(current.Get(), old, true)) {
        return false;
    }
    const std::string target = ReplacementTarget(path, current.Get());
    const std::string bytes = edit(old);

    std::wstring temporary;
    DWORD creationError = 0;
    UniqueHandle fresh(CreateNewBeside(target, temporary, creationError));
    if (!fresh) {
        const bool folderRefusedNewFile = creationError == ERROR_ACCESS_DENIED;
        return folderRefusedNewFile && current &&
               RewriteInPlace(current.Get(), old.size(), bytes) && current.Close();
    }
    bool ok = WriteAll(fresh.Get(), bytes) && FlushFileBuffers(fresh.Get()) != 0;
    ok = fresh.Close() && ok;
    const bool existed = static_cast<bool>(current);
    current.Close();
    ok = ok && MoveOver(temporary, Widen(target), existed);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    RemoveLeftovers(target);
    return true;
}

ReadProblem WhyUnreadable(const std::string& path, std::size_t maxBytes) {
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {ReadFailure::NotAFile, 0}; // opening a folder would fail as "access denied"
    }
    const UniqueHandle file(OpenExisting(wide, GENERIC_READ));
    if (!file) {
        const DWORD error = GetLastError();
        const ReadFailure failure =
            error == ERROR_ACCESS_DENIED ? ReadFailure::Denied
            : error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                ? ReadFailure::InUse
                : ReadFailure::SystemError;
        return {failure, static_cast<int>(error)};
    }
    LARGE_INTEGER size{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return {ReadFailure::NotAFile, 0};
    }
    if (GetFileSizeEx(file.Get(), &size) == 0) {
        return {ReadFailure::SystemError, static_cast<int>(GetLastError())};
    }
    if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        return {ReadFailure::TooLarge, 0};
    }
    return {ReadFailure::SystemError, ERROR_READ_FAULT};
}

bool EntryExists(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
           !IsMissing(GetLastError());
}

// Windows has no question that answers this for every reason a creation can fail (an ACL, a
// write-protected medium, a share's own rights): a hidden file is made there and deleted
// again by its own close.
bool FolderTakesNewFile(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
    if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    const std::wstring base = Widen(folder) + L".ostrevan-probe-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring probe = base + UniqueSuffix();
        const HANDLE file = CreateFileW(
            probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return false;
}

// Opened for writing as a save would open it; the read-only attribute refuses it as a save
// does (ReadOpenedFile), also where Wine run by root would open it all the same.
bool MayRewriteInPlace(const std::string& path) {
    const UniqueHandle file(OpenExisting(Widen(path), GENERIC_READ | GENERIC_WRITE));
    BY_HANDLE_FILE_INFORMATION info{};
    return file && GetFileType(file.Get()) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(file.Get(), &info) != 0 &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool MakeFolders(const std::string& folder) {
    const std::wstring wide = Widen(folder);
    // Past the drive (C:\) or the share (\\server\share\): those are never made here.
    std::size_t start = wide.size() > 2 && wide[1] == L':' ? 3 : 0;
    if (wide.rfind(L"\\\\", 0) == 0) {
        const std::size_t share = wide.find(L'\\', 2);
        const std::size_t shareEnd =
            share == std::wstring::npos ? std::wstring::npos : wide.find(L'\\', share + 1);
        start = shareEnd == std::wstring::npos ? wide.size() : shareEnd + 1;
    }
    for (std::size_t separator = wide.find_first_of(L"\\/", start); separator != std::wstring::npos;
         separator = wide.find_first_of(L"\\/", separator + 1)) {
        const std::wstring part = wide.substr(0, separator);
        if (!part.empty() && CreateDirectoryW(part.c_str(), nullptr) == 0 &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace ostrevan::inifile
