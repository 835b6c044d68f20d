// Between the test process and the menu probe library that it hooks into the program: Wine
// keeps a menu readable only inside the process that built it (GetMenuItemCount on another
// process's menu fails there), so the probe reads the menu on the program's own thread.
//
// The test creates a named file mapping of kProbeMappingBytes, sends the registered message
// kProbeMessage to the form window with the two numbers of the mapping's name, its own process
// id as wParam and a request number as lParam (each fits a 32-bit program's WPARAM), and the
// probe fills the mapping with one line per menu item, depth first, NUL-terminated:
//   depth TAB command identifier TAB type flags TAB state flags TAB caption LF
// (numbers in decimal, a submenu's own items at depth + 1 right after it).
#pragma once

#include <string>

namespace ostrevan::wingui {

inline constexpr wchar_t kProbeMessage[] = L"OstrevanTestMenuProbe";
inline constexpr char kProbeHookName[] = "OstrevanMenuProbeHook";
inline constexpr wchar_t kProbeLibrary[] = L"ostrevan_menu_probe.dll";
inline constexpr unsigned kProbeMappingBytes = 1u << 16;

inline std::wstring ProbeMappingName(unsigned long process, unsigned long request) {
    return L"Local\\OstrevanMenuProbe-" + std::to_wstring(process) + L"-" +
           std::to_wstring(request);
}

} // namespace ostrevan::wingui
