/*
 * Finds the program's forms and controls from the test process by walking window lists and reading
 * each window's component-name atom or its text. Form lookups that wait call FindFormNow every 50
 * ms through WaitUntil. Text reads go through SendMessageTimeoutW with kAnswerMs, so a slow
 * program delays a search without hanging it forever.
 */
#include "WindowFinder.h"

#include "support/WaitUntil.h"
#include "ui/win32/ControlNames.h"

#include <functional>

namespace ostrevan::wingui {

namespace {

// Each look goes through every window of the session and asks the program for texts.
constexpr std::chrono::milliseconds kPollInterval{50};

// The window enumerations call back with the system's calling convention (stdcall in a
// 32-bit program), which a lambda does not have.
BOOL CALLBACK VisitChild(HWND child, LPARAM context) {
    // context is the address of the caller's std::function, which lives for the whole
    // EnumChildWindows call. Returning FALSE stops the enumeration.
    return (*reinterpret_cast<const std::function<bool(HWND)>*>(context))(child) ? TRUE : FALSE;
}

void ForEachDescendant(HWND parent, const std::function<bool(HWND)>& visit) {
    // EnumChildWindows visits every descendant, not only direct children, so controls inside
    // panels and group frames are found too.
    EnumChildWindows(parent, VisitChild, reinterpret_cast<LPARAM>(&visit));
}

struct TopLevelSearch {
    DWORD processId;
    std::vector<HWND> found;
};

// Keeps visible windows of the wanted process and always returns TRUE, so the enumeration goes
// through every top-level window.
BOOL CALLBACK CollectVisibleTopLevel(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<TopLevelSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && IsWindowVisible(window)) {
        search.found.push_back(window);
    }
    return TRUE;
}

// Component names are checked on all windows before any caption. A window carrying the name wins
// over another whose caption merely equals the same text.
HWND FindFormNow(DWORD processId, const std::wstring& nameOrCaption) {
    for (HWND window : VisibleTopLevelWindows(processId)) {
        if (ComponentName(window) == nameOrCaption) {
            return window;
        }
    }
    for (HWND window : VisibleTopLevelWindows(processId)) {
        if (WindowText(window) == nameOrCaption) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

// The property holds a global atom, not a pointer, and its name is read back from the global atom
// table, at most 255 characters.
std::wstring ComponentName(HWND window) {
    const HANDLE value = GetPropW(window, ui::win32::kNameProperty);
    if (value == nullptr) {
        return {};
    }
    wchar_t name[256] = {};
    const UINT size =
        GlobalGetAtomNameW(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(value)), name, 256);
    // GlobalGetAtomNameW returns 0 on failure, which gives an empty name.
    return std::wstring(name, size);
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    const int size = GetClassNameW(window, name, 256);
    // GetClassNameW returns 0 on failure, which gives an empty name.
    return std::wstring(name, size > 0 ? static_cast<std::size_t>(size) : 0);
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    // The first call measures the UTF-8 length and the second fills the string. The input length
    // is passed explicitly, so no terminator is written or counted.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring WindowText(HWND window) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kAnswerMs, &length) == 0) {
        return {};
    }
    // One extra character makes room for the terminator WM_GETTEXT writes. The string is then cut
    // to the count copied, which leaves the terminator out.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                            SMTO_NORMAL, kAnswerMs, &copied) == 0) {
        return {};
    }
    text.resize(copied);
    return text;
}

std::vector<HWND> VisibleTopLevelWindows(DWORD processId) {
    TopLevelSearch search{processId, {}};
    EnumWindows(CollectVisibleTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForForm(DWORD processId, const std::wstring& nameOrCaption,
                 std::chrono::milliseconds limit) {
    HWND found = nullptr;
    // found holds the result of the latest look, so it is null whenever the wait ends without a
    // match.
    testsupport::WaitUntil(
        [&] { return (found = FindFormNow(processId, nameOrCaption)) != nullptr; }, limit,
        kPollInterval);
    return found;
}

bool WaitForFormGone(DWORD processId, const std::wstring& nameOrCaption,
                     std::chrono::milliseconds limit) {
    // Returns WaitUntil's result: false when a matching form is still there at the deadline.
    return testsupport::WaitUntil([&] { return FindFormNow(processId, nameOrCaption) == nullptr; },
                                  limit, kPollInterval);
}

HWND FindControl(HWND form, const std::wstring& componentName) {
    HWND found = nullptr;
    // Stops at the first match in enumeration order. When names repeat, only that first window is
    // returned.
    ForEachDescendant(form, [&](HWND child) {
        if (ComponentName(child) == componentName) {
            found = child;
            return false;
        }
        return true;
    });
    return found;
}

HWND FocusedWindow(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetGUIThreadInfo reports the focus for the whole thread owning the window, so the window
    // returned may belong to another form of that thread.
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus
                                                                              : nullptr;
}

HWND FindControlByClassAndText(HWND form, const std::wstring& className, const std::wstring& text) {
    HWND found = nullptr;
    ForEachDescendant(form, [&](HWND child) {
        // The class is compared first, so the text, which costs a message to the program, is asked
        // only of windows of the right class.
        if (ClassName(child) == className && WindowText(child) == text) {
            found = child;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace ostrevan::wingui
