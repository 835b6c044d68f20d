// The window probe: a hook library that the test installs on the program's user-interface
// thread. It answers kMenuProbeMessage with the form window's menu and kStatusBarProbeMessage
// with the status bar's panels, written into the mapping the test names; every other message
// passes untouched.
#include "WindowProbeProtocol.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using namespace ostrevan::wingui;

// Appends one line for each item at this level and recurses into a submenu right after its own
// item. That is how a submenu's items come next, at depth + 1.
void DescribeMenu(HMENU menu, int depth, std::wstring& out) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        wchar_t caption[256] = {};
        // Captions are cut to 255 characters. An item with no string, such as a separator, leaves
        // the zeroed caption empty.
        GetMenuStringW(menu, static_cast<UINT>(position), caption, 256, MF_BYPOSITION);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
        out += std::to_wstring(depth) + L"\t" + std::to_wstring(info.wID) + L"\t" +
               std::to_wstring(info.fType) + L"\t" + std::to_wstring(info.fState) + L"\t" +
               caption + L"\n";
        if (info.hSubMenu != nullptr) {
            DescribeMenu(info.hSubMenu, depth + 1, out);
        }
    }
}

// The bar is a window of this thread: its messages are plain calls here.
std::wstring DescribeStatusBar(HWND bar) {
    // SB_GETPARTS with a zero count returns the number of parts, and the second call fills in each
    // part's right edge.
    const auto count = static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
    // std::max keeps a negative count from becoming a huge vector size.
    std::vector<int> edges(static_cast<std::size_t>(std::max(count, 0)));
    if (!edges.empty()) {
        SendMessageW(bar, SB_GETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    }
    std::wstring out;
    for (int part = 0; part < count; ++part) {
        // The low word of SB_GETTEXTLENGTH's result is the length; the high word holds drawing
        // flags.
        const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0));
        std::wstring text(length + 1u, L'\0');
        SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
        // Cut at the first NUL, so the string holds only the text and not the spare room.
        text.resize(std::wcslen(text.c_str()));
        out += std::to_wstring(edges[static_cast<std::size_t>(part)]) + L"\t" + text + L"\n";
    }
    return out;
}

// Writes the text into the mapping the test created for this request. If the mapping no longer
// exists, for example because the test closed it after giving up, nothing is written.
void Answer(WPARAM process, LPARAM request, const std::wstring& text) {
    HANDLE mapping = OpenFileMappingW(
        FILE_MAP_WRITE, FALSE,
        ProbeMappingName(static_cast<unsigned long>(process), static_cast<unsigned long>(request))
            .c_str());
    if (mapping == nullptr) {
        return;
    }
    if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kProbeMappingBytes)) {
        // Room in wide characters, less one for the terminator: 65536 bytes give 32767 characters,
        // and a longer answer is cut there.
        const std::size_t room = kProbeMappingBytes / sizeof(wchar_t) - 1;
        const std::size_t size = std::min(text.size(), room);
        std::wmemcpy(static_cast<wchar_t*>(view), text.c_str(), size);
        static_cast<wchar_t*>(view)[size] = L'\0';
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    OstrevanWindowProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    // Registered once for each process the hook runs in. The same name gives the same message
    // number the test registered.
    static const UINT menuProbe = RegisterWindowMessageW(kMenuProbeMessage);
    static const UINT statusBarProbe = RegisterWindowMessageW(kStatusBarProbeMessage);
    // Only HC_ACTION carries a CWPSTRUCT to read. The hook sees messages sent to every window of
    // the hooked thread.
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == menuProbe) {
            std::wstring text;
            if (HMENU menu = GetMenu(sent->hwnd)) {
                DescribeMenu(menu, 0, text);
            }
            // WH_CALLWNDPROC runs before the window procedure, so the answer is already in the
            // mapping when the test's SendMessageTimeoutW returns.
            Answer(sent->wParam, sent->lParam, text);
        } else if (sent->message == statusBarProbe) {
            Answer(sent->wParam, sent->lParam, DescribeStatusBar(sent->hwnd));
        }
    }
    // Every message, probe or not, goes on to the next hook and then to the window.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
