// The menu probe: a hook library that the menu reader installs on the program's user-interface
// thread. It answers kProbeMessage by writing the form window's menu into the mapping the
// reader names; every other message passes untouched.
#include "MenuProbeProtocol.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

using namespace ostrevan::wingui;

// Depth first: each item's line is written before its submenu's items at depth + 1, the order the
// reader's parser needs to rebuild caption paths. A caption is cut by the 256-character buffer, so
// at most 255 characters of it are kept.
void Describe(HMENU menu, int depth, std::wstring& out) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        wchar_t caption[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(position), caption, 256, MF_BYPOSITION);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
        out += std::to_wstring(depth) + L"\t" + std::to_wstring(info.wID) + L"\t" +
               std::to_wstring(info.fType) + L"\t" + std::to_wstring(info.fState) + L"\t" +
               caption + L"\n";
        if (info.hSubMenu != nullptr) {
            Describe(info.hSubMenu, depth + 1, out);
        }
    }
}

// The test makes the mapping before it sends the message; here it is opened by the name built from
// the test's process id and request number, and when it does not exist nothing is written.
void Answer(HWND window, WPARAM process, LPARAM request) {
    HANDLE mapping = OpenFileMappingW(
        FILE_MAP_WRITE, FALSE,
        ProbeMappingName(static_cast<unsigned long>(process), static_cast<unsigned long>(request))
            .c_str());
    if (mapping == nullptr) {
        return;
    }
    if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kProbeMappingBytes)) {
        std::wstring text;
        if (HMENU menu = GetMenu(window)) {
            Describe(menu, 0, text);
        }
        // One wchar_t is left for the terminating NUL: 65536 bytes hold 32768 characters, so a
        // long menu is cut to 32767 characters of text.
        const std::size_t room = kProbeMappingBytes / sizeof(wchar_t) - 1;
        text.resize(std::min(text.size(), room));
        std::wmemcpy(static_cast<wchar_t*>(view), text.c_str(), text.size() + 1);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    OstrevanMenuProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    // Registered once per process; the same name gives the same message number in the test
    // process.
    static const UINT probe = RegisterWindowMessageW(kProbeMessage);
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == probe) {
            Answer(sent->hwnd, sent->wParam, sent->lParam);
        }
    }
    // Every message, the probe's included, goes on down the hook chain.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
