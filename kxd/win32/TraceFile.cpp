#include "kxd/TraceFile.h"

#include "platform/win32/WideText.h"

#include <utility>
#include <windows.h>

namespace ostrevan::kxd {

std::optional<TraceFile> TraceFile::OpenForAppend(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // Append access alone: every write lands at the end, whoever else writes the file.
    const std::wstring name = platform::win32::Widen(path);
    platform::OwnedHandle opened(CreateFileW(name.c_str(), FILE_APPEND_DATA,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.Valid()) {
        return std::nullopt;
    }
    const HANDLE handle = opened.Get();
    TraceFile file(std::move(opened));
    // A pipe or a device of that name is no trace file.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    return file;
}

void TraceFile::Append(std::string_view line) {
    DWORD written = 0;
    WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

} // namespace ostrevan::kxd
