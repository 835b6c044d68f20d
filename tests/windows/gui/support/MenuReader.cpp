#include "MenuReader.h"

#include "MenuProbeProtocol.h"

#include <sstream>

namespace ostrevan::wingui {

namespace {

constexpr UINT kAnswerMs = 5000;

std::vector<MenuEntry> Parse(const std::wstring& text) {
    std::vector<MenuEntry> entries;
    std::vector<std::wstring> path;
    std::wistringstream lines(text);
    for (std::wstring line; std::getline(lines, line);) {
        std::wistringstream fields(line);
        std::size_t depth = 0;
        MenuEntry entry;
        wchar_t tab = 0;
        fields >> depth >> entry.id >> entry.type >> entry.state;
        fields.get(tab);
        std::wstring caption;
        std::getline(fields, caption);
        path.resize(depth);
        path.push_back(caption);
        entry.path = path;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

MenuReader::MenuReader(HWND window) : window_(window) {
    library_ = LoadLibraryW(kProbeLibrary);
    if (library_ == nullptr) {
        problem_ = "cannot load the menu probe library";
        return;
    }
    auto* hook = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(library_, kProbeHookName)));
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    hook_ = hook != nullptr ? SetWindowsHookExW(WH_CALLWNDPROC, hook, library_, thread) : nullptr;
    if (hook_ == nullptr) {
        problem_ =
            "cannot hook the menu probe into the program: error " + std::to_string(GetLastError());
    }
}

MenuReader::~MenuReader() {
    if (hook_ != nullptr) {
        UnhookWindowsHookEx(hook_);
    }
    if (library_ != nullptr) {
        FreeLibrary(library_);
    }
}

std::vector<MenuEntry> MenuReader::Entries() {
    if (hook_ == nullptr) {
        return {};
    }
    static unsigned long next = 0;
    const unsigned long process = GetCurrentProcessId();
    const unsigned long request = ++next;
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kProbeMappingBytes,
                           ProbeMappingName(process, request).c_str());
    if (mapping == nullptr) {
        return {};
    }
    std::wstring text;
    DWORD_PTR ignored = 0;
    if (SendMessageTimeoutW(window_, RegisterWindowMessageW(kProbeMessage),
                            static_cast<WPARAM>(process), static_cast<LPARAM>(request),
                            SMTO_ABORTIFHUNG, kAnswerMs, &ignored) != 0) {
        if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kProbeMappingBytes)) {
            text = static_cast<const wchar_t*>(view);
            UnmapViewOfFile(view);
        }
    }
    CloseHandle(mapping);
    return Parse(text);
}

std::vector<std::wstring> MenuReader::BarCaptions() {
    std::vector<std::wstring> captions;
    for (const MenuEntry& entry : Entries()) {
        if (entry.path.size() == 1) {
            captions.push_back(entry.path.front());
        }
    }
    return captions;
}

std::optional<MenuEntry> MenuReader::Find(const std::vector<std::wstring>& path) {
    for (const MenuEntry& entry : Entries()) {
        if (entry.path == path) {
            return entry;
        }
    }
    return std::nullopt;
}

bool MenuReader::Choose(const std::vector<std::wstring>& path) {
    const auto entry = Find(path);
    if (!entry) {
        return false;
    }
    return PostMessageW(window_, WM_COMMAND, MAKEWPARAM(entry->id, 0), 0) != 0;
}

} // namespace ostrevan::wingui
